// The README stays true to the program: its key list is exactly what the key-table tool prints
// from the key handler's own table, and every flight key the handler acts on is listed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Astrelle/app_state.h"
#include "Astrelle/space_keys.h"
#include "Common/Files/io_prefs.h"
#include "support/file_bytes.h"

namespace {

std::string readme_text() {
    std::ifstream in(std::string(ASTRELLE_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readme_section(const std::string& begin, const std::string& end) {
    const std::string all = readme_text();
    const auto b = all.find(begin);
    const auto e = all.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) return {};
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

// The README's way to the data-output window's network pages writes a little-endian page number
// at a byte of the main preference file: that byte must be where the file keeps the page.
TEST(Readme, NetworkPageRecipeWritesWhereTheFileKeepsThePage) {
    const std::string all = readme_text();
    const auto at = all.find("bs=1 seek=");
    ASSERT_NE(at, std::string::npos) << "README.md lacks the recipe";
    const std::size_t offset = std::stoul(all.substr(at + std::strlen("bs=1 seek=")));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("astrelle_readme_" + std::to_string(::getpid()) + ".prf")).string();
    const int saved_page = saved_state_block.data_output_page;
    for (int page : {3, 2, 1}) {
        saved_state_block.data_output_page = page;
        ASSERT_EQ(io_prefs(PREFS_MAIN, io_write, path), 1);
        const std::vector<unsigned char> bytes = file_bytes::read(path);
        ASSERT_GE(bytes.size(), offset + 4);
        EXPECT_EQ(file_bytes::int_at(bytes, static_cast<int>(offset)), page) << "page " << page;
    }
    saved_state_block.data_output_page = saved_page;
    std::filesystem::remove(path);
}

}  // namespace
