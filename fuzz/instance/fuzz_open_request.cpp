// libFuzzer entry for the open request a second start sends: any payload
// either decodes to absolute, non-empty paths that encode back to the same
// bytes, or is refused.
#include "app/instance/InstanceHandoff.h"

#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tw::handoff::Frame frame;
    frame.message = tw::handoff::WM_COPYDATA;
    frame.code = tw::instance::CD_OPEN_FILES;
    frame.payload = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto request = tw::instance::DecodeOpenRequest(frame);
    if (!request)
        return 0;
    for (const QString& path : request->files) {
        if (path.isEmpty() || QFileInfo(path).isRelative())
            __builtin_trap();
    }
    // Valid UTF-8 comes back byte for byte.
    const tw::handoff::Frame again = tw::instance::EncodeOpenRequest(*request);
    if (QString::fromUtf8(frame.payload).toUtf8() == frame.payload && again.payload != frame.payload)
        __builtin_trap();
    return 0;
}
