// The folders of app/ and qir42/ form stacks: a folder may include its own headers and
// those of the folders below it, never one above it (nor a sibling of its own layer);
// app/platform lies beneath both stacks.
// This test reads every `#include "..."` of app/, qir42/, tools/ and bench/ and names
// each include that points up. The stacks are written here once; the README's layout
// section shows the same order. tests/ may include anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom first. Folders in one inner list are siblings: neither may include the other.
// The Qt half of the platform layer stands just below the views: only the desktop
// folders may reach it.
const std::vector<std::vector<std::string>> kAppLayers = {
    {"app/platform"}, {"app/solver", "app/language"}, {"app/model"},  {"app/results"},
    {"app/headless"}, {"app/platform/gui"},           {"app/views"},  {"app/shell"},
};
const std::vector<std::vector<std::string>> kQir42Layers = {
    {"qir42/common"}, {"qir42/data"},   {"qir42/numerics"}, {"qir42/kernels"}, {"qir42/ground"},
    {"qir42/solution"}, {"qir42/fields"}, {"qir42/input"},    {"qir42/control"},
};
// Beneath both stacks: the platform layer's headless half (the thread pool the two
// solvers' dense kernels share), which qir42 may include as well.
const std::string kSharedBase = "app/platform";
// Above both stacks: the two entry points and the drivers and benchmarks, which may use
// anything below them.
constexpr int kTop = 1000;

struct Position {
    int stack;  // 0: app, 1: qir42, 2: the top (entry points, tools, bench)
    int layer;
    std::string folder;
};

// The layer that holds a path relative to the source root (the longest matching folder).
std::optional<Position> positionOf(const std::string& path) {
    std::optional<Position> best;
    std::size_t bestLength = 0;
    const std::vector<std::vector<std::string>>* stacks[] = {&kAppLayers, &kQir42Layers};
    for (int s = 0; s < 2; ++s) {
        for (std::size_t layer = 0; layer < stacks[s]->size(); ++layer) {
            for (const std::string& folder : (*stacks[s])[layer]) {
                if (path.rfind(folder + "/", 0) == 0 && folder.size() > bestLength) {
                    best = Position{s, static_cast<int>(layer), folder};
                    bestLength = folder.size();
                }
            }
        }
    }
    if (best) return best;
    if (path.rfind("tools/", 0) == 0 || path.rfind("bench/", 0) == 0 || path == "app/main.cpp" ||
        path == "qir42/main.cpp") {
        return Position{2, kTop, path.substr(0, path.find('/'))};
    }
    return std::nullopt;
}

// The file an include names, relative to the source root: the include paths are app/
// and the root itself (for "qir42/..."), then the including file's own folder.
std::optional<std::string> resolve(const fs::path& root, const fs::path& from, const std::string& name) {
    for (const fs::path& base : {root / "app", root, from.parent_path()}) {
        const fs::path candidate = (base / name).lexically_normal();
        if (fs::exists(candidate)) return candidate.lexically_relative(root).generic_string();
    }
    return std::nullopt;
}

// Every upward include below `root`, as "file: #include \"name\" (folder above folder)".
std::vector<std::string> upwardIncludes(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    for (const char* top : {"app", "qir42", "tools", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            const std::optional<Position> from = positionOf(file);
            if (!from) continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::optional<std::string> target = resolve(root, entry.path(), m[1].str());
                if (!target) continue;  // a system or generated header
                const std::optional<Position> to = positionOf(*target);
                if (!to || to->folder == from->folder) continue;
                const bool crossesStacks =
                    to->stack != from->stack && from->stack != 2 && to->folder != kSharedBase;
                const bool up = to->stack == from->stack && to->layer >= from->layer;
                if (crossesStacks || up) {
                    const char* relation = crossesStacks                ? " is outside the stack of "
                                           : to->layer == from->layer ? " is a sibling of "
                                                                      : " stands above ";
                    faults.push_back(file + ": #include \"" + m[1].str() + "\" (" + to->folder + relation +
                                     from->folder + ")");
                }
            }
        }
    }
    return faults;
}

TEST(IncludeLayers, NoFolderIncludesOneAboveIt) {
    const std::vector<std::string> faults = upwardIncludes(KALVOR_SOURCE_ROOT);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The check itself: a scratch tree with one include of each kind.
TEST(IncludeLayers, ACheckOfAScratchTreeNamesEachUpwardInclude) {
    const fs::path root = fs::temp_directory_path() / ("include_layers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto put = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    put("app/platform/a.hpp", "#pragma once\n");
    put("app/model/b.hpp", "#include \"platform/a.hpp\"\n");  // down: fine
    put("app/results/c.hpp", "#include \"model/b.hpp\"\n");   // down: fine
    put("app/model/d.cpp", "#include \"results/c.hpp\"\n");   // up
    put("app/solver/e.cpp", "#include \"language/f.hpp\"\n"); // sibling
    put("app/language/f.hpp", "#pragma once\n");
    put("qir42/common/g.hpp", "#pragma once\n");
    put("qir42/data/h.hpp", "#include \"qir42/common/g.hpp\"\n#include <vector>\n");
    put("qir42/common/i.cpp", "#include \"qir42/data/h.hpp\"\n");  // up
    put("qir42/data/j.cpp", "#include \"model/b.hpp\"\n#include \"platform/a.hpp\"\n");  // other stack; base
    put("tools/k.cpp", "#include \"qir42/data/h.hpp\"\n#include \"results/c.hpp\"\n");  // top: fine
    std::vector<std::string> faults = upwardIncludes(root);
    std::sort(faults.begin(), faults.end());
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "app/model/d.cpp: #include \"results/c.hpp\" (app/results stands above app/model)",
        "app/solver/e.cpp: #include \"language/f.hpp\" (app/language is a sibling of app/solver)",
        "qir42/common/i.cpp: #include \"qir42/data/h.hpp\" (qir42/data stands above qir42/common)",
        "qir42/data/j.cpp: #include \"model/b.hpp\" (app/model is outside the stack of qir42/data)",
    };
    EXPECT_EQ(faults, expected);
}

}  // namespace
