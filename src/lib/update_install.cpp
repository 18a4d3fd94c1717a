/*
 * Installs a downloaded update in the way that suits the running program's package kind.
 * install_package checks the leading bytes for Debian and RPM, writes the package into a temporary
 * directory and runs the system installer with raised rights. Other kinds go to install_appimage,
 * which unpacks the update if it is compressed, moves the current image aside and writes the new
 * one under the old name. TempDir owns the working files, so they last exactly as long as the
 * function holding it.
 */
#include "update_install.h"

#include "log.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace lumetta {

namespace {

constexpr char const* kTarget = "app_lib::updater";

// Packaging replaces the last three letters with DEB, RPM or APP in the program file.
extern "C" __attribute__((used)) volatile char const lumetta_bundle_type_mark[] = "__LUMETTA_BUNDLE_TYPE_VAR_UNK";

// Reads errno, so build the message before close() or unlink() can change it.
std::string os_error(std::string const& what, std::filesystem::path const& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// A private directory that is removed with everything in it when dropped.
class TempDir {
public:
    static Result<TempDir> make_in(std::filesystem::path const& parent) {
        std::string pattern = (parent / "lumetta-update-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` then holds the real path. The directory
        // is open to its owner only.
        if (!::mkdtemp(pattern.data())) return make_error(os_error("could not make a directory in", parent));
        return TempDir(pattern);
    }
    // The source is cleared because its destructor still runs and would otherwise be able to
    // delete the directory now owned by the new object.
    TempDir(TempDir&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    TempDir& operator=(TempDir&&) = delete;
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path const& path() const { return m_path; }

private:
    explicit TempDir(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

// Writes a new file (it must not exist) with `mode`, synced before it is closed.
Result<void> write_new_file(std::filesystem::path const& path, std::string_view bytes, mode_t mode) {
    // O_EXCL refuses a name that exists, even as a symbolic link. The mask drops the file type
    // bits of a mode taken from stat: 0100755 becomes 0755.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (fd < 0) return make_error(os_error("could not create", path));
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried, and a short one continues with the bytes that are left.
        // Any other failure removes the partial file.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            auto error = os_error("could not write", path);
            ::close(fd);
            ::unlink(path.c_str());
            return make_error(error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // The umask may have narrowed the mode; the new file takes exactly the old one's.
    if (::fchmod(fd, mode & 07777) != 0 || ::fsync(fd) != 0) {
        auto error = os_error("could not finish", path);
        ::close(fd);
        ::unlink(path.c_str());
        return make_error(error);
    }
    // close() can report a delayed write error. The descriptor is not closed a second time after
    // that.
    if (::close(fd) != 0) {
        auto error = os_error("could not finish", path);
        ::unlink(path.c_str());
        return make_error(error);
    }
    return {};
}

std::filesystem::path temp_root(EnvReader const& env) {
    auto dir = env("TMPDIR");
    return dir && !dir->empty() ? std::filesystem::path(*dir) : std::filesystem::path("/tmp");
}

// Returns the password as typed, without the line end the dialog prints. The caller must wipe it
// after use. zenity is preferred, with kdialog as the fallback; both are looked up through the
// target's environment.
Result<std::string> ask_password(InstallTarget const& target) {
    ProcessRequest request;
    request.capture_output = true;
    if (find_program("zenity", target.env)) {
        request.argv = {"zenity", "--password", "--title=Authentication Required",
                        "--text=Enter your password to install the update:"};
    } else if (find_program("kdialog", target.env)) {
        request.argv = {"kdialog", "--password", "Enter your password to install the update:"};
    } else {
        return make_error("the update could not be installed: no password dialog (zenity or kdialog) was found");
    }
    auto outcome = TRY(target.run(request));
    // A cancelled dialog ends with a nonzero status. Its output is wiped before the error is
    // returned.
    if (outcome.exit_code != 0) {
        sodium_memzero(outcome.output.data(), outcome.output.size());
        return make_error("the update was not installed: no password was given");
    }
    // run_installer adds its own newline, so those from the dialog are removed here.
    while (!outcome.output.empty() && (outcome.output.back() == '\n' || outcome.output.back() == '\r'))
        outcome.output.pop_back();
    return std::move(outcome.output);
}

// pkexec first; when that fails, sudo with the password from a dialog.
Result<void> run_installer(InstallTarget const& target, std::vector<std::string> const& installer) {
    ProcessRequest privileged;
    privileged.argv = {"pkexec"};
    privileged.argv.insert(privileged.argv.end(), installer.begin(), installer.end());
    auto first = target.run(privileged);
    // Any failure leads on to sudo: pkexec not starting, the user declining, or the installer
    // itself returning a nonzero status.
    if (first && first.value().exit_code == 0) return {};
    log::warn(kTarget, "pkexec did not install the update; asking for the password for sudo");

    auto password = TRY(ask_password(target));
    ProcessRequest with_sudo;
    // -S makes sudo read the password from standard input, up to the newline appended below.
    with_sudo.argv = {"sudo", "-S"};
    with_sudo.argv.insert(with_sudo.argv.end(), installer.begin(), installer.end());
    with_sudo.input.emplace();
    // Reserving room for the password and newline first keeps the appends from reallocating, which
    // would leave a copy of the password in freed memory.
    with_sudo.input->reserve(password.size() + 1);
    with_sudo.input->append(password).push_back('\n');
    sodium_memzero(password.data(), password.size());
    auto outcome = target.run(with_sudo);
    // Wiped before the outcome is looked at, so the error returns below are covered too.
    sodium_memzero(with_sudo.input->data(), with_sudo.input->size());
    if (outcome.is_error()) return outcome.release_error();
    if (outcome.value().exit_code != 0)
        return make_error("the update could not be installed: " + installer[0] + " exited with status " +
                          std::to_string(outcome.value().exit_code));
    return {};
}

Result<void> install_system_package(InstallTarget const& target, std::string const& package, char const* file_name,
                                    std::vector<std::string> installer) {
    // `dir` must stay alive until run_installer returns, because its destructor deletes the
    // package file that the installer reads.
    auto dir = TRY(TempDir::make_in(temp_root(target.env)));
    auto file = dir.path() / file_name;
    TRY(write_new_file(file, package, 0600));
    // The file goes last, giving for example dpkg -i <dir>/lumetta-update.deb.
    installer.push_back(file.string());
    return run_installer(target, installer);
}

// The first regular file ending in ".AppImage" below `dir`.
std::optional<std::filesystem::path> find_appimage(std::filesystem::path const& dir) {
    std::error_code ec;
    // The error code forms do not throw; an error while opening or advancing ends the search as if
    // nothing were found.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        auto const& path = it->path();
        // is_regular_file follows links, so the separate is_symlink test is what excludes a link
        // to a regular file. The extension match is case-sensitive.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && path.extension() == ".AppImage") return path;
    }
    return std::nullopt;
}

Result<std::string> read_whole(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return make_error(os_error("could not read", path));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Several places are tried: the old image is moved, not copied, so the directory must share its file system.
Result<TempDir> temp_dir_beside(InstallTarget const& target, dev_t device) {
    std::vector<std::filesystem::path> candidates;
    // A relative XDG_CACHE_HOME is ignored and HOME is tried instead. The AppImage's own directory
    // comes last, after the usual temporary places.
    if (auto cache = target.env("XDG_CACHE_HOME"); cache && !cache->empty() && (*cache)[0] == '/')
        candidates.emplace_back(*cache);
    else if (auto home = target.env("HOME"); home && !home->empty())
        candidates.push_back(std::filesystem::path(*home) / ".cache");
    candidates.push_back(temp_root(target.env));
    candidates.emplace_back("/var/tmp");
    candidates.push_back(target.appimage.parent_path());
    for (auto const& candidate : candidates) {
        auto dir = TempDir::make_in(candidate);
        // A candidate that is missing or not writable is passed over. One on another device is
        // deleted again when `dir` goes out of scope at the end of the round.
        if (dir.is_error()) continue;
        struct stat st {};
        if (::stat(dir.value().path().c_str(), &st) == 0 && st.st_dev == device) return std::move(dir).value();
    }
    return make_error("the update could not be installed: no temporary directory on the AppImage's file system");
}

Result<void> install_appimage(InstallTarget const& target, std::string const& package) {
    if (target.appimage.empty())
        return make_error("this copy of Lumetta is neither an AppImage nor from a package, so it cannot update itself");
    struct stat old {};
    // Taken before anything is moved: st_dev chooses the temporary directory and st_mode is given
    // to the new file.
    if (::stat(target.appimage.c_str(), &old) != 0) return make_error(os_error("could not read", target.appimage));
    auto dir = TRY(temp_dir_beside(target, old.st_dev));

    // Declared outside the branch because `image` may view its bytes until the new file is
    // written. Without an archive, `image` views `package` directly.
    std::string extracted;
    std::string_view image = package;
    // These are the leading bytes of a gzip stream using deflate. Anything else is written as the
    // image itself.
    if (package.size() >= 3 && package.compare(0, 3, "\x1f\x8b\x08") == 0) {
        log::debug(kTarget, "extracting AppImage");
        auto archive = dir.path() / "update.tar.gz";
        auto unpacked = dir.path() / "unpacked";
        TRY(write_new_file(archive, package, 0600));
        std::filesystem::create_directory(unpacked);
        ProcessRequest unpack;
        unpack.argv = {"tar", "-xzf", archive.string(), "-C", unpacked.string()};
        auto outcome = TRY(target.run(unpack));
        if (outcome.exit_code != 0) return make_error("the update could not be installed: its archive does not unpack");
        auto found = find_appimage(unpacked);
        if (!found) return make_error("the update could not be installed: its archive holds no AppImage");
        extracted = TRY(read_whole(*found));
        image = extracted;
    } else {
        log::debug(kTarget, "rewriting AppImage");
    }

    // Moving the old image frees its name, which write_new_file needs since it refuses an existing
    // file. After a successful write the old image is deleted along with `dir`.
    auto kept = dir.path() / "current_app.AppImage";
    if (::rename(target.appimage.c_str(), kept.c_str()) != 0)
        return make_error(os_error("the update could not be installed: could not move", target.appimage));
    auto written = write_new_file(target.appimage, image, old.st_mode);
    if (written.is_error()) {
        if (::rename(kept.c_str(), target.appimage.c_str()) != 0)
            log::error(kTarget, "the old AppImage could not be put back; it is at " + kept.string());
        return make_error("the update could not be installed: " + written.error());
    }
    return {};
}

}  // namespace

// The mark in the program file wins over APPIMAGE, which counts only when the mark names none of
// the three kinds.
BundleKind running_bundle_kind(EnvReader const& env) {
    char mark[4] = {};
    std::size_t const length = sizeof lumetta_bundle_type_mark - 1;
    // Reads the last three of the 29 characters, indexes 26 to 28. The array is volatile so that
    // the bytes are loaded at run time; otherwise the compiler could fold in the text from the
    // source and miss what packaging wrote.
    for (std::size_t i = 0; i < 3; ++i) mark[i] = lumetta_bundle_type_mark[length - 3 + i];
    std::string_view kind(mark, 3);
    if (kind == "DEB") return BundleKind::Deb;
    if (kind == "RPM") return BundleKind::Rpm;
    if (kind == "APP") return BundleKind::AppImage;
    if (auto appimage = env("APPIMAGE"); appimage && !appimage->empty()) return BundleKind::AppImage;
    return BundleKind::Unknown;
}

char const* bundle_kind_text(BundleKind kind) {
    switch (kind) {
        case BundleKind::Deb:
            return "deb";
        case BundleKind::Rpm:
            return "rpm";
        case BundleKind::AppImage:
            return "appimage";
        case BundleKind::Unknown:
            break;
    }
    return "unknown";
}

// The 8-byte archive magic and the 13-byte member name make 21 bytes, and at least one more must
// follow.
bool is_deb_package(std::string_view bytes) {
    // An ar archive whose first member is "debian-binary".
    return bytes.size() > 21 && bytes.substr(0, 8) == "!<arch>\n" && bytes.substr(8, 13) == "debian-binary";
}

// Looks only at the leading magic bytes and the length; the headers behind them are not parsed.
bool is_rpm_package(std::string_view bytes) {
    return bytes.size() > 96 && bytes.substr(0, 4) == std::string_view("\xED\xAB\xEE\xDB", 4);
}

Result<void> install_package(InstallTarget const& target, std::string const& package) {
    // The content must match the package kind before any file is written or password asked for.
    switch (target.kind) {
        case BundleKind::Deb:
            if (!is_deb_package(package)) {
                log::warn(kTarget, "update is not a valid deb package");
                return make_error("update is not a valid deb package");
            }
            return install_system_package(target, package, "lumetta-update.deb", {"dpkg", "-i"});
        case BundleKind::Rpm:
            if (!is_rpm_package(package)) {
                log::warn(kTarget, "update is not a valid rpm package");
                return make_error("update is not a valid rpm package");
            }
            return install_system_package(target, package, "lumetta-update.rpm", {"rpm", "-U"});
        case BundleKind::AppImage:
        // Unknown is handled as an AppImage too; install_appimage refuses when no image path is
        // set.
        case BundleKind::Unknown:
            break;
    }
    return install_appimage(target, package);
}

}  // namespace lumetta
