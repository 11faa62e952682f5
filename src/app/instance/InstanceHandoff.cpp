/*
 * Turns an open request into a hand-off frame and back. Encoding writes the mode word and then
 * each path, each followed by a zero byte. Decoding checks the message, the code and the final
 * zero byte, splits the rest, and refuses an unknown mode word or an empty or relative path.
 * MakeOpenRequest makes paths absolute on the sending side, so the decoder accepts them.
 */
#include "app/instance/InstanceHandoff.h"

#include <QFileInfo>

namespace tw::instance {

namespace {

const QByteArray kShow = QByteArrayLiteral("show");
const QByteArray kMinimize = QByteArrayLiteral("minimize");

} // namespace

handoff::Frame EncodeOpenRequest(const OpenRequest& request)
{
    handoff::Frame frame;
    frame.message = handoff::WM_COPYDATA;
    frame.code = CD_OPEN_FILES;
    frame.payload = request.show ? kShow : kMinimize;
    frame.payload.append('\0');
    for (const QString& file : request.files) {
        frame.payload.append(file.toUtf8());
        frame.payload.append('\0');
    }
    return frame;
}

std::optional<OpenRequest> DecodeOpenRequest(const handoff::Frame& frame)
{
    if (frame.message != handoff::WM_COPYDATA || frame.code != CD_OPEN_FILES ||
        !frame.payload.endsWith('\0'))
        return std::nullopt;
    // "show\0/a\0/b\0" becomes "show\0/a\0/b" and then ["show", "/a", "/b"]. Without the chop, the
    // final zero byte would leave an empty last field, which is refused as an empty path.
    QList<QByteArray> fields = frame.payload.chopped(1).split('\0');
    OpenRequest request;
    // split yields at least one field, the mode word; a payload of "show\0" alone gives a request
    // with no files.
    if (fields.front() == kShow)
        request.show = true;
    else if (fields.front() == kMinimize)
        request.show = false;
    else
        return std::nullopt;
    fields.removeFirst();
    for (const QByteArray& field : fields) {
        const QString path = QString::fromUtf8(field);
        // Only whole paths: an empty or relative one would be taken in the
        // running program's folder, which is not what the sender meant.
        if (path.isEmpty() || QFileInfo(path).isRelative())
            return std::nullopt;
        request.files.append(path);
    }
    return request;
}

OpenRequest MakeOpenRequest(bool show, const QStringList& files)
{
    OpenRequest request;
    request.show = show;
    // Relative names are resolved against this process's working folder.
    for (const QString& file : files)
        request.files.append(QFileInfo(file).absoluteFilePath());
    return request;
}

} // namespace tw::instance
