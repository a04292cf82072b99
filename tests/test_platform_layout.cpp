// The framework stands below the simulator: no file under Common/ includes one under Astrelle/.
// The framework reaches the simulator only through the hooks of Common/GenC/hl_application.h
// (and the build links it alone with those hooks defined as empty routines: framework_alone).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The included path of a line that includes a file of the application, or an empty string.
std::string application_include(const std::string& line) {
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]*)[>"])");
    static const std::regex application(R"((^|/)Astrelle/)");
    std::smatch m;
    if (!std::regex_search(line, m, include)) return {};
    const std::string path = m[1];
    return std::regex_search(path, application) ? path : std::string();
}

TEST(FrameworkLayout, TheCheckFindsEveryFormOfAnIncludeOfTheApplication) {
    struct Case {
        const char* line;
        bool flagged;
    } cases[] = {
        {"#include \"Astrelle/camera.h\"", true},
        {"#  include \"../Astrelle/camera.h\"", true},
        {"  #include \"../../Astrelle/init_ships.h\"  // why", true},
        {"#include <Astrelle/app_state.h>", true},
        {"#include \"Common/World/view_state.h\"", false},
        {"#include \"Common/GenC/hl_application.h\"", false},
        {"// #include \"Astrelle/camera.h\" is what the framework must not do", false},
        {"#include \"AstrelleTools/x.h\"", false},
        {"#include <array>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!application_include(c.line).empty(), c.flagged) << c.line;
}

TEST(FrameworkLayout, NoFileOfTheFrameworkIncludesOneOfTheApplication) {
    const fs::path common = fs::path(ASTRELLE_SOURCE_DIR) / "Common";
    ASSERT_TRUE(fs::is_directory(common)) << common;
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(common)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string path = application_include(line);
            if (!path.empty()) found.push_back(fs::relative(entry.path(), common.parent_path()).string() + ":" +
                                               std::to_string(n) + " includes " + path);
        }
    }
    EXPECT_GT(files, 0) << "no source files under " << common;
    for (const std::string& f : found) ADD_FAILURE() << f;
}

}  // namespace
