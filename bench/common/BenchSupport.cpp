/*
 * Helpers shared by the benchmarks: they start a child process with its output discarded and
 * measure it, build a block of prose that is the same on every call, convert Qt strings to the
 * local 8-bit encoding, and build an environment with a private home. RunChild takes argument and
 * environment vectors of std::string, which Local and ChildEnvironment produce. pointers turns
 * those vectors into the null-terminated char* arrays that posix_spawnp needs.
 */
#include "BenchSupport.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw::bench {

namespace {

// The pointers point into the buffers of strings, so strings must outlive the result and stay
// unchanged while it is used; the trailing nullptr ends the array as exec-style calls require.
std::vector<char*> pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (const std::string& s : strings)
        result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr of the child go to /dev/null, so child output cannot block on a pipe
    // or mix with the report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so process start-up counts toward seconds.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                     env.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // If the spawn fails, run keeps its defaults: ok false, seconds 0, peakKb 0.
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills its resource usage; ru_maxrss is the child's peak
    // resident set, which Linux reports in kilobytes.
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal is not WIFEXITED, so it counts as failed.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKb = usage.ru_maxrss;
    return run;
}

QByteArray SpeechText(int kilobytes)
{
    static const char* const sentences[] = {
        "The ferry left the harbour a little after seven, and the gulls followed it out past "
        "the breakwater. ",
        "Nobody on board seemed to notice that the clock above the cabin door had stopped at "
        "twenty past four. ",
        "In the afternoon the wind turned, the sea grew grey and heavy, and the passengers "
        "went below to drink their tea. ",
        "She counted the lights along the coast: one, two, three, then a long dark stretch "
        "before the town. ",
        "Mr. Harlow, who had travelled this route for thirty-one years, said the crossing "
        "would take four hours at most. ",
        "On the second day the letters arrived, tied with string, smelling faintly of smoke "
        "and old paper. ",
        "Would anyone really read a report of 250 pages about the drainage of the lower "
        "fields? ",
        "The answer, as it turned out, was yes; the council read every word and asked for "
        "more.\n",
    };
    QByteArray text;
    int i = 0;
    while (text.size() < kilobytes * 1024)
        text += sentences[(i++ * 5) % 8];
    // The last sentence is cut, so the result is exactly kilobytes * 1024 bytes; zero or a
    // negative count gives an empty array.
    return text.left(kilobytes * 1024);
}

std::string Local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

std::vector<std::string> ChildEnvironment(const QString& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind at position 0 only matches a prefix, so any existing HOME and XDG_CONFIG_HOME
        // entries are dropped before the private values are appended.
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + Local(home));
    env.push_back("XDG_CONFIG_HOME=" + Local(home + QStringLiteral("/.config")));
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

} // namespace tw::bench
