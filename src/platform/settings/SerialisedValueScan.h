#pragma once

#include <QByteArrayView>

namespace tw {

// True when a settings file's text holds a value that Qt's settings reader
// would rebuild from serialised binary data ("@Variant(...)" or
// "@DateTime(...)"). The program only ever stores numbers and text, so such
// a value was not written by it; and Qt trusts the lengths inside the data,
// so a forged one makes it allocate gigabytes and end the program.
//
// The text is decoded the way the reader decodes values (escapes, quotes,
// continued lines, UTF-8). The scan may flag a value the reader would leave
// as text, never the other way round.
bool HoldsSerialisedValue(QByteArrayView fileText);

} // namespace tw
