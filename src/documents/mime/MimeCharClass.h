#pragma once

// Character classes of the message reader's scanning rules. Only the 128
// ASCII codes belong to a class; bytes of 128 and above belong to none.
namespace tw::mime {

inline bool IsMimeControl(unsigned char c)
{
    return c <= 8 || (c >= 14 && c <= 31) || c == 127 || (c >= 9 && c <= 13);
}

inline bool IsMimeWhiteSpace(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

inline bool IsMimeSpecial(unsigned char c)
{
    switch (c) {
    case '"': case '(': case ')': case ',': case '.': case ':': case ';':
    case '<': case '=': case '>': case '@': case '[': case '\\': case ']':
        return true;
    default:
        return false;
    }
}

// Upper case only: a lower-case "e9" after "=" is not an escape.
inline bool IsMimeHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace tw::mime
