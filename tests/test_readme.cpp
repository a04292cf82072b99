// The README stays true to the program: its key list is exactly what the key-table tool prints
// from the key handler's own table, and every flight key the handler acts on is listed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Astrelle/space_keys.h"

namespace {

// Compares the key list between two README markers with what the key-table tool prints, then that
// print with the string built in this process, and finally checks the bindings themselves for
// overlaps and blank texts. Both helpers report failure as an empty string, so the first test
// asserts that each result has text before comparing; two failures would otherwise count as a
// match.
std::string readme_section(const std::string& begin, const std::string& end) {
    std::ifstream in(std::string(ASTRELLE_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const auto b = all.find(begin);
    const auto e = all.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) return {};
    // The rest of the begin marker's line is dropped, while the newline just before the end marker
    // stays in the section, so the tool's last line must end with one too.
    const auto start = all.find('\n', b);
    return all.substr(start + 1, e - start - 1);
}

std::string tool_output() {
    std::string out;
    FILE* p = popen(ASTRELLE_KEYTABLE, "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST(Readme, KeyTableIsTheToolsOutput) {
    const std::string table = readme_section("<!-- keys: begin", "<!-- keys: end");
    ASSERT_FALSE(table.empty()) << "README.md lacks the key table markers";
    const std::string printed = tool_output();
    ASSERT_FALSE(printed.empty()) << "the key-table tool printed nothing";
    EXPECT_EQ(table, printed) << "run the key-table tool and paste its output between the markers";
    EXPECT_EQ(printed, flight_key_table_markdown());
}

TEST(Readme, EveryCharacterTheFlightScreenActsOnIsInTheTable) {
    for (int c = 1; c < 128; ++c) {
        int bindings = 0;
        // Ranges include both ends, and entries without an act are passed over, so a character no
        // entry acts on counts 0 and passes.
        for (const flight_key_binding& b : flight_key_bindings())
            if (b.act && c >= b.first && c <= b.last) ++bindings;
        EXPECT_LE(bindings, 1) << "character " << c << " is bound twice";
    }
    for (const flight_key_binding& b : flight_key_bindings()) {
        EXPECT_TRUE(b.keys && *b.keys);
        EXPECT_TRUE(b.action && *b.action);
    }
}

}  // namespace
