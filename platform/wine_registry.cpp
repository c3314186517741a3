#include "platform/wine_registry.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii_case.h"

namespace kq {

namespace {

constexpr std::string_view RegistryHeader = "WINE REGISTRY Version 2";

// The next line of `text` without its LF or CRLF; `text` moves past it.
std::string_view TakeLine(std::string_view& text) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Collects decoded text. Plain bytes pass through; escaped characters are
// UTF-16 code units (Wine writes names and strings that way) and become
// UTF-8, surrogate pairs joined.
class TextBuilder {
public:
    void Byte(char c) {
        FlushHalfPair();
        text_ += c;
    }

    void CodeUnit(std::uint32_t unit) {
        if (unit >= 0xDC00 && unit <= 0xDFFF && high_ != 0) {
            AppendUtf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        FlushHalfPair();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
            return;
        }
        AppendUtf8(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }

    std::string Take() {
        FlushHalfPair();
        return std::move(text_);
    }

private:
    void FlushHalfPair() {
        if (high_ != 0) AppendUtf8(0xFFFD);
        high_ = 0;
    }

    void AppendUtf8(std::uint32_t code) {
        if (code < 0x80) {
            text_ += static_cast<char>(code);
        } else if (code < 0x800) {
            text_ += static_cast<char>(0xC0 | (code >> 6));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text_ += static_cast<char>(0xE0 | (code >> 12));
            text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text_ += static_cast<char>(0xF0 | (code >> 18));
            text_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text_ += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string text_;
    std::uint32_t high_ = 0;
};

// Decodes escaped text up to the unescaped `close` character; `text` starts
// just after the opening delimiter and moves past the closing one. nullopt
// when the line ends first.
std::optional<std::string> TakeEscaped(std::string_view& text, char close) {
    TextBuilder out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i++];
        if (c == close) {
            text.remove_prefix(i);
            return out.Take();
        }
        if (c != '\\') {
            out.Byte(c);
            continue;
        }
        if (i == text.size()) break;
        char e = text[i++];
        if (e == 'x') {
            std::uint32_t unit = 0;
            int digits = 0;
            while (digits < 4 && i < text.size() && HexDigit(text[i]) >= 0) {
                unit = unit * 16 + static_cast<std::uint32_t>(HexDigit(text[i++]));
                ++digits;
            }
            if (digits == 0) out.Byte('x');
            else out.CodeUnit(unit);
        } else if (e >= '0' && e <= '7') {
            std::uint32_t unit = static_cast<std::uint32_t>(e - '0');
            for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits)
                unit = unit * 8 + static_cast<std::uint32_t>(text[i++] - '0');
            out.CodeUnit(unit);
        } else {
            switch (e) {
            case 'a': out.Byte('\a'); break;
            case 'b': out.Byte('\b'); break;
            case 'e': out.Byte('\x1b'); break;
            case 'f': out.Byte('\f'); break;
            case 'n': out.Byte('\n'); break;
            case 'r': out.Byte('\r'); break;
            case 't': out.Byte('\t'); break;
            case 'v': out.Byte('\v'); break;
            default: out.Byte(e); break;  // \\, \", \[, \] and the like
            }
        }
    }
    return std::nullopt;
}

// The text of a string value after its '=' ("..." or str(1|2):"..."), or
// nullopt for any other kind of value (dword:, hex:, str(7): ...).
std::optional<std::string> TakeStringValue(std::string_view data) {
    SkipBlanks(data);
    if (data.starts_with("str(")) {
        data.remove_prefix(4);
        if (!(data.starts_with("1):") || data.starts_with("2):"))) return std::nullopt;
        data.remove_prefix(3);
    }
    if (!data.starts_with('"')) return std::nullopt;
    data.remove_prefix(1);
    std::optional<std::string> value = TakeEscaped(data, '"');
    // Readers of the value see a C string: it ends at an escaped NUL.
    if (value) value->resize(std::min(value->size(), value->find('\0')));
    return value;
}

}  // namespace

std::optional<std::string> ReadWineRegistryString(std::string_view regText, std::string_view keyPath,
                                                  std::string_view valueName) {
    if (!TakeLine(regText).starts_with(RegistryHeader)) return std::nullopt;
    while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);

    bool inKey = false;
    while (!regText.empty()) {
        std::string_view line = TakeLine(regText);
        SkipBlanks(line);
        if (line.starts_with('[')) {
            line.remove_prefix(1);
            std::optional<std::string> name = TakeEscaped(line, ']');
            inKey = name && EqualNoCase(*name, keyPath);
            continue;
        }
        // Comments, #time= lines, @= default values and continuation lines
        // of hex data all start with something else.
        if (!inKey || !line.starts_with('"')) continue;
        line.remove_prefix(1);
        std::optional<std::string> name = TakeEscaped(line, '"');
        if (!name || !EqualNoCase(*name, valueName)) continue;
        SkipBlanks(line);
        if (!line.starts_with('=')) continue;
        line.remove_prefix(1);
        if (std::optional<std::string> value = TakeStringValue(line)) return value;
    }
    return std::nullopt;
}

}  // namespace kq
