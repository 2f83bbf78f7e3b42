// JSON lines for the trace. Hand-written so that the engine needs no JSON library and the number format is
// fixed: integers as they are, other numbers with %.6g, texts escaped as JSON strings.
#include "platform/trace.h"

#include <cstdio>

namespace engine {

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

namespace {
void AppendNumber(std::string& out, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}
}  // namespace

std::string FormatTraceLine(std::uint64_t frame, double time, std::string_view event,
                            std::initializer_list<TraceField> fields) {
    std::string out = "{\"frame\":" + std::to_string(frame) + ",\"time\":";
    AppendNumber(out, time);
    out += ",\"event\":" + JsonEscape(event);
    for (const TraceField& f : fields) {
        out += ',';
        out += JsonEscape(f.key);
        out += ':';
        const TraceValue& v = f.value;
        switch (v.kind) {
            case TraceValue::Kind::Bool:
                out += v.b ? "true" : "false";
                break;
            case TraceValue::Kind::Int:
                out += std::to_string(v.i);
                break;
            case TraceValue::Kind::Float:
                AppendNumber(out, v.f);
                break;
            case TraceValue::Kind::Text:
                out += JsonEscape(v.s);
                break;
            case TraceValue::Kind::Ints:
                out += '[';
                for (std::size_t i = 0; i < v.list.size(); ++i) {
                    if (i) out += ',';
                    out += std::to_string(v.list[i]);
                }
                out += ']';
                break;
        }
    }
    out += '}';
    return out;
}

}  // namespace engine
