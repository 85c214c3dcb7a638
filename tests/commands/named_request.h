// Requests of named fields for the document operations, and the traced
// lines of a few labels in the order written.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/record.h"

namespace tallowbrindsey::testing {

struct Value {
    std::string name;
    FieldType type;
    std::string value;
};

// A host's record of these fields, one after the other.
inline Record Request(std::initializer_list<Value> values) {
    LayoutBuilder builder;
    for (const auto& v : values) builder.Add(v.name, v.type);
    Record record(builder.Build());
    for (const auto& v : values) EXPECT_TRUE(record.Set(v.name, v.value)) << v.name << "=" << v.value;
    return record;
}

// The lines that begin with one of the prefixes, in their order.
inline std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                                  std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> kept;
    for (const auto& line : lines)
        for (const auto prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
    return kept;
}

}  // namespace tallowbrindsey::testing
