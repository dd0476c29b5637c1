// Clean-up and word wrap of imported MTEXT contents, and the UTF-8/UTF-16
// conversions between file text and text contents.
#include <string_view>

#include "model/stroke_font.h"
#include "model/text.h"
#include "model/utf8.h"

namespace {

// Removes every occurrence in one left-to-right pass (what the removal leaves
// behind is not searched again).
void ReplaceAll(std::u16string& s, std::u16string_view what, std::u16string_view with) {
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, from)) {
        out.append(s, from, at - from);
        out.append(with);
        from = at + what.size();
    }
    out.append(s, from, std::u16string::npos);
    s.swap(out);
}

// The Unicode escapes of MTEXT that this program turns into characters.
constexpr char16_t kEscapedCharacters[] = {0x00B2, 0x00B3, 0x00C1, 0x00C9, 0x00CD, 0x00D3, 0x00DA,
                                           0x00E1, 0x00E9, 0x00ED, 0x00F3, 0x00FA, 0x00D1, 0x00F1};

std::u16string UnicodeEscape(char16_t c) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string esc = u"\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) esc += kHex[(c >> shift) & 0xF];
    return esc;
}

// Breaks lines where the running width passes the reference width; a paragraph
// break always forces a break, and font codes (backslash f ... ;) are dropped.
// A surrogate pair is one character, never cut by a break; each character
// counts the advance of what the layout draws for it.
std::u16string Wrap(const std::u16string& s, const StrokeFont& font, double height, double width) {
    std::u16string out;
    double x = 0;
    bool copying = true;
    for (std::size_t i = 0, units = 1; i < s.size(); i += units) {
        const char32_t code = CharacterAt(s, i, units);
        if (code == u'\\' && i + 1 < s.size()) {
            if (s[i + 1] == u'n') x = 2 * width;
            if (s[i + 1] == u'f') copying = false;
        }
        if (!copying) {
            if (code == u';') copying = true;
            continue;
        }
        x += height * font.GlyphOf(code).advance;
        if (x <= width) {
            out.append(s, i, units);
            continue;
        }
        out += u"\\n";
        if (code != u' ') out.append(s, i, units);
        x = 0;
    }
    return out;
}

bool WrapWanted(double height, double width) {
    if (width == 0) return false;
    if (height == 0) return width > 0;  // the ratio is +infinity
    return width / height > 1;
}

}  // namespace

void CadText::ConvertMText(std::u16string& content, double mtextHeight, double referenceWidth) {
    ReplaceAll(content, u"{", u"");
    ReplaceAll(content, u"}", u"");
    ReplaceAll(content, u"\\C2;", u"");
    ReplaceAll(content, u"\\C4;", u"");
    for (char16_t c : kEscapedCharacters) ReplaceAll(content, UnicodeEscape(c), std::u16string(1, c));
    ReplaceAll(content, u"\\P", u"\\n");
    if (!WrapWanted(mtextHeight, referenceWidth)) return;
    if (!UseTextFont(fontName)) return;
    content = Wrap(content, *CurrentStrokeFont, mtextHeight, referenceWidth);
}

std::u16string Utf8ToText(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());  // never more units than bytes
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned lead = p[i];
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= kMin[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string TextToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}
