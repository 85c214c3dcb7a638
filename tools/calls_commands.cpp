// scc OPERATION [NAME:TYPE=VALUE ...]
//
// The fields make one request record in the order given, at consecutive
// offsets with no gaps. TYPE is text(N), ztext(N), u8, i16, i32 or dec(D,P),
// or TYPE[K] for an array of K elements whose VALUE lists the elements
// separated by ","; a NAME of the form GROUP.NAME puts the field into the
// nested record GROUP (the fields of one group stand together). The NAME
// may hold ":" itself (LOC:PRECIO:dec(9,2)=1.5): the type follows the last.
#include <charconv>
#include <stdexcept>

#include "host.h"

namespace tb = tallowbrindsey;

namespace tbhost {

namespace {

std::optional<std::uint32_t> Number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "text(40)", "dec(11,4)", "u8[3]" ...; none when it is no type.
std::optional<tb::FieldType> ParseType(std::string_view text) {
    std::optional<std::uint32_t> count;
    if (!text.empty() && text.back() == ']') {
        const auto open = text.rfind('[');
        if (open == std::string_view::npos) return std::nullopt;
        count = Number(text.substr(open + 1, text.size() - open - 2));
        if (!count) return std::nullopt;
        text = text.substr(0, open);
    }
    auto argument = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (text.substr(0, prefix.size()) != prefix || text.back() != ')') return std::nullopt;
        return text.substr(prefix.size(), text.size() - prefix.size() - 1);
    };
    std::optional<tb::FieldType> type;
    if (text == "u8") {
        type = tb::field::U8();
    } else if (text == "i16") {
        type = tb::field::I16();
    } else if (text == "i32") {
        type = tb::field::I32();
    } else if (const auto n = argument("text(")) {
        if (const auto length = Number(*n)) type = tb::field::Text(*length);
    } else if (const auto n = argument("ztext(")) {
        if (const auto length = Number(*n)) type = tb::field::ZText(*length);
    } else if (const auto dp = argument("dec(")) {
        const auto comma = dp->find(',');
        const auto digits = Number(dp->substr(0, comma));
        const auto places = comma == std::string_view::npos ? std::nullopt : Number(dp->substr(comma + 1));
        if (digits && places && *digits <= 255 && *places <= 255)
            type = tb::field::Decimal(static_cast<std::uint8_t>(*digits), static_cast<std::uint8_t>(*places));
    }
    if (type && count) type = tb::field::Array(*type, *count);
    return type;
}

struct Spec {
    std::vector<std::string> path;  // groups, then the field's name
    std::string name;               // as written, for messages
    tb::FieldType type;
    std::string value;
};

// A group's fields in the order given, groups nested.
struct Node {
    std::string name;
    std::optional<tb::FieldType> type;  // none: a group
    std::vector<Node> children;
};

tb::Layout Build(const std::vector<Node>& nodes) {
    tb::LayoutBuilder builder;
    for (const Node& node : nodes) builder.Add(node.name, node.type ? *node.type : tb::field::Group(Build(node.children)));
    return builder.Build();
}

std::optional<std::string> Place(std::vector<Node>& nodes, const Spec& spec, std::size_t depth) {
    if (depth + 1 == spec.path.size()) {
        nodes.push_back({spec.path[depth], spec.type, {}});
        return std::nullopt;
    }
    // A group goes on where it stands last; one written earlier cannot take more.
    if (nodes.empty() || nodes.back().type || nodes.back().name != spec.path[depth]) {
        for (const Node& node : nodes)
            if (!node.type && node.name == spec.path[depth]) return "the fields of group " + node.name + " must stand together";
        nodes.push_back({spec.path[depth], std::nullopt, {}});
    }
    return Place(nodes.back().children, spec, depth + 1);
}

std::optional<std::string> Scc(Host& host, const std::vector<std::string>& args) {
    if (args.size() < 2) return "scc takes an operation and its fields NAME:TYPE=VALUE";
    std::vector<Spec> specs;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& word = args[i];
        const auto equals = word.find('=');
        const auto colon = word.rfind(':', equals);
        if (equals == std::string::npos || colon == std::string::npos || colon == 0)
            return "field \"" + word + "\" is not NAME:TYPE=VALUE";
        Spec spec;
        spec.name = word.substr(0, colon);
        std::optional<tb::FieldType> type;
        try {
            type = ParseType(std::string_view(word).substr(colon + 1, equals - colon - 1));
        } catch (const std::invalid_argument& error) {
            return "field " + spec.name + ": " + error.what();
        }
        if (!type) return "field " + spec.name + ": unknown type \"" + word.substr(colon + 1, equals - colon - 1) + "\"";
        spec.type = *type;
        spec.value = word.substr(equals + 1);
        for (std::size_t start = 0;;) {
            const auto dot = spec.name.find('.', start);
            spec.path.push_back(spec.name.substr(start, dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        specs.push_back(std::move(spec));
    }
    std::vector<Node> nodes;
    for (const Spec& spec : specs)
        if (auto error = Place(nodes, spec, 0)) return error;
    std::optional<tb::Record> record;
    try {
        record.emplace(Build(nodes));
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    for (const Spec& spec : specs) {
        if (!spec.type.IsArray()) {
            if (!record->Set(spec.name, spec.value)) return "value \"" + spec.value + "\" does not fit field " + spec.name;
            continue;
        }
        std::uint32_t element = 0;
        for (std::size_t start = 0; !spec.value.empty();) {
            const auto comma = spec.value.find(',', start);
            const std::string item = spec.value.substr(start, comma - start);
            if (!record->Set(spec.name, item, ++element))
                return "element " + std::to_string(element) + " \"" + item + "\" does not fit field " + spec.name;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    host.Print(tb::SendComando(args[1], *record));
    return std::nullopt;
}

}  // namespace

void AddCommandCalls(CallTable& calls) { calls["scc"] = Scc; }

}  // namespace tbhost
