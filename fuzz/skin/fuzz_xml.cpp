// libFuzzer entry for the skin XML reader: any bytes, with and without the
// declaration required; the tree must be consistent and freeable.
#include "skin/core/XmlReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

void check(const tw::skin::XmlElement* e, const tw::skin::XmlElement* parent, int depth)
{
    if (e->parent != parent || e->kind != 1 || depth > tw::skin::kMaxXmlDepth + 1)
        __builtin_trap();
    for (const auto& [key, attribute] : e->attributes) {
        if (attribute->parent != e || key != attribute->name.toLower())
            __builtin_trap();
    }
    for (const auto& child : e->children)
        check(child.get(), e, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool requireDeclaration : {false, true}) {
        if (const auto root = tw::skin::ParseXmlText(text, requireDeclaration))
            check(root.get(), nullptr, 0);
    }
    return 0;
}
