#include "lib/private_files.h"
#include "../support/scratch_dir.h"
#include "lib/process_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace lumetta {
namespace {

unsigned mode_of(std::filesystem::path const& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The mask is process-wide, so each case runs in a child of its own.
int in_child(std::function<bool()> const& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrivateFiles, NewFilesAreForTheUserOnlyButStartedProgramsGetTheUsersMask) {
    testing::ScratchDir dir;
    EXPECT_EQ(in_child([&] {
                  ::umask(022);
                  keep_new_files_private();
                  keep_new_files_private();  // a second call keeps the first mask as the user's
                  int fd = ::open((dir / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
                  ::close(fd);
                  ::mkdir((dir / "dir").c_str(), 0777);
                  auto outcome = spawn_runner(process_env())(
                      ProcessRequest{{"sh", "-c", "umask; touch \"$0\"", (dir / "child-file").string()}, std::nullopt, true});
                  // A program started and left to run (the file manager) gets it too.
                  auto detached = start_detached({"sh", "-c", "touch \"$0\"", (dir / "detached-file").string()}, process_env());
                  for (int i = 0; i < 200 && !std::filesystem::exists(dir / "detached-file"); ++i) ::usleep(10000);
                  return !detached.is_error() && !outcome.is_error() && outcome.value().output == "0022\n";
              }),
              0);
    EXPECT_EQ(mode_of(dir / "file"), 0600u);
    EXPECT_EQ(mode_of(dir / "dir"), 0700u);
    EXPECT_EQ(mode_of(dir / "child-file"), 0644u);
    EXPECT_EQ(mode_of(dir / "detached-file"), 0644u);
}

TEST(PrivateFiles, AProgramThatCannotStartIsAnErrorWithItsReason) {
    testing::ScratchDir dir;
    auto script = dir / "broken";
    // Executable, but its interpreter does not exist: only exec can tell.
    {
        int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
        (void)!::write(fd, "#!/nonexistent/interpreter\n", 27);
        ::close(fd);
    }
    auto outcome = spawn_runner(process_env())(ProcessRequest{{script.string()}, std::nullopt, false});
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error(), "could not start " + script.string() + ": No such file or directory");
    EXPECT_EQ(start_detached({script.string()}, process_env()).error(), "No such file or directory");
}

}  // namespace
}  // namespace lumetta
