// Where a program finds its parts: the build tree's bundle beside it, or an
// installed tree with the user's own folders for what a run writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "core/folders.h"
#include "core/workfiles.h"
#include "test_folder.h"

namespace corvane {
namespace {

// Each case creates a different set of folders under its own prefix, then checks where
// resolveFolders places the resources, the working folder and the setting file. The user folders
// are fixed strings, so the "installed" expectations are absolute paths and the real environment
// is never read.
TEST(Folders, LayoutFollowsWhatIsBesideTheProgram) {
    const fs::path root = testfolder::freshFolder("corvane folders");
    const UserFolders user{"/home/u/.local/share", "/home/u/.config"};
    struct Case {
        const char* name;
        std::vector<const char*> made;
        std::string resources, working, setting;
    } cases[] = {
        {"bundle", {"bin", "Resources"}, "Resources", "Resources/files", "Resources/setiasl"},
        {"installed", {"bin", "libexec/corvane"}, "libexec/corvane", "/home/u/.local/share/corvane/files",
         "/home/u/.config/corvane/setiasl"},
        // A build tree wins over a private folder that happens to be there.
        {"both", {"bin", "Resources", "libexec/corvane"}, "Resources", "Resources/files", "Resources/setiasl"},
        // Nothing found: the bundle's folder, whose absence is then reported.
        {"neither", {"bin"}, "Resources", "Resources/files", "Resources/setiasl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path prefix = root / c.name;
        for (const char* d : c.made) fs::create_directories(prefix / d);
        // The program is taken to sit in prefix/bin, with the private folder given relative to it.
        // std::filesystem::path equality compares element by element, so the result must already
        // be prefix/libexec/corvane with no ".." left in it.
        const Folders f = resolveFolders(prefix / "bin", "../libexec/corvane", user);
        // Relative expectations are inside the case's tree.
        auto at = [&](const std::string& p) { return p[0] == '/' ? fs::path(p) : prefix / p; };
        EXPECT_EQ(f.resources, at(c.resources));
        EXPECT_EQ(f.working, at(c.working));
        EXPECT_EQ(f.setting(), at(c.setting));
    }
    // Removes every case's tree together, since all of them live under the one fresh root.
    fs::remove_all(root);
}

// Saves a variable's value when constructed. On destruction it restores that value, or unsets the
// variable if it had none, so the test's changes to HOME and the XDG variables do not outlast it.
class Environment {
public:
    explicit Environment(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~Environment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A null value unsets the variable, which the nullptr cases rely on. An empty string is set as
    // empty, which is a separate case.
    void set(const char* value) { value ? ::setenv(name_, value, 1) : ::unsetenv(name_); }

private:
    // Keeps the pointer passed in, so the caller's string must outlive the object; the literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Absolute XDG values are taken as they are. Unset, empty or relative values fall back to
// .local/share and .config under HOME.
TEST(Folders, UserFoldersFollowXdgAndIgnoreRelativeOnes) {
    Environment home("HOME"), data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME");
    struct Case {
        const char *data, *config;
        fs::path wantData, wantConfig;
    } cases[] = {
        {"/srv/data", "/srv/config", "/srv/data", "/srv/config"},
        {nullptr, nullptr, "/home/u/.local/share", "/home/u/.config"},
        {"", "", "/home/u/.local/share", "/home/u/.config"},
        {"relative/data", "./config", "/home/u/.local/share", "/home/u/.config"},
    };
    // HOME is set once, before the loop, because every fallback expectation is built from /home/u.
    home.set("/home/u");
    for (const Case& c : cases) {
        data.set(c.data);
        config.set(c.config);
        const UserFolders u = UserFolders::fromEnvironment();
        EXPECT_EQ(u.data, c.wantData) << (c.data ? c.data : "unset");
        EXPECT_EQ(u.config, c.wantConfig) << (c.config ? c.config : "unset");
    }
}

// The settings folder does not exist yet. Reading gives the default "iasl64", writing creates
// config/corvane/setiasl, and no setting file appears beside the resources.
TEST(Folders, InstalledSettingGoesToTheUsersFolderNotThePrivateOne) {
    const fs::path root = testfolder::freshFolder("corvane folders");
    Folders f;
    f.resources = root / "libexec";
    f.settings = root / "config" / "corvane";  // not there yet
    fs::create_directories(f.resources);
    EXPECT_EQ(readCompilerSetting(f), "iasl64");
    writeCompilerSetting(f, "iasl32");
    EXPECT_EQ(readFile(root / "config" / "corvane" / "setiasl"), "iasl32");
    EXPECT_EQ(readCompilerSetting(f), "iasl32");
    EXPECT_FALSE(fs::exists(f.resources / "setiasl"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace corvane
