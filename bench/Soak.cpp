// Soak run of the window's settings page, headless, against the virtual mouse on the cable and
// the receiver through the real driver libraries, in real time: for the given number of seconds
// it plugs and unplugs each channel at random, takes the mouse out of radio range and back,
// changes the DPI stage, polling rate and lighting effect on the mouse (while the page hears it),
// floods battery statuses, and edits and applies as a user would. Every few seconds it lets things settle and checks the
// page's claim: when the page does not say that the mouse left the change unconfirmed, the mouse
// must hold exactly the applied profile. At the end the store must hold every profile as the
// page has it. Not a test: run it under the sanitizer builds (see README.md).
//
// It prints its seed first, and logs what it does to a folder of its own (the log, the mouse's
// report log and the data folder), which it removes after a clean run and keeps otherwise.
//
//   soak SECONDS [SEED]
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/Startup.h"
#include "platform/linux/QtEventLoop.h"
#include "storage/ProfileStore.h"
#include "support/SimulatedMouse.h"
#include "support/XkbLayouts.h"
#include "toolkit/Controls.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/headless/HeadlessFrontEnd.h"
#include "toolkit/headless/ScriptedUser.h"

namespace {

using namespace std::chrono_literals;
using namespace orvex;
using Clock = std::chrono::steady_clock;

constexpr auto kCheckpointInterval = 15s;
constexpr auto kSettleTime = 2s;
constexpr auto kIdleWait = 90s;
constexpr auto kStatusTime = 300ms;
constexpr int kBatteryFlood = 40;
constexpr int kModalAnswers = 1000;

// The program and its driver libraries link hidapi by its name: the fake one must come first on
// the library path when the program starts, so the soak starts itself again with it there.
void PutTheFakeHidapiFirst(char** argv) {
    const char* const path = std::getenv("LD_LIBRARY_PATH");
    if (path != nullptr && std::string_view(path).starts_with(ORVEX_SIM_LIB_DIR)) {
        return;
    }
    ::setenv("LD_LIBRARY_PATH", (std::string(ORVEX_SIM_LIB_DIR) + (path != nullptr ? ":" + std::string(path) : "")).c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::fprintf(stderr, "soak: cannot start again with the fake hidapi: %s\n", std::strerror(errno));
    std::exit(2);
}

// The soak's own folder below the system's temporary folder: its log, the data folder the window
// works on and, after a failure, the mouse's report log. Removed after a clean run only, so a
// failed run (a sanitizer's abort included) leaves it for study.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvex-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "soak: cannot make a folder in %s: %s\n", pattern.c_str(), std::strerror(errno));
            std::exit(2);
        }
        path_ = pattern;
        std::filesystem::create_directory(Data());
        log_.open(path_ / "soak.log");
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    [[nodiscard]] std::filesystem::path Data() const { return path_ / "Data"; }

    // One line of the log, at once on disk: the time since the start and what happened.
    void Log(const std::string& line) {
        const std::chrono::duration<double> since = Clock::now() - start_;
        log_ << std::fixed << std::setprecision(3) << since.count() << " s  " << line << std::endl;
    }

    // Keeps the folder with the mouse's report log beside the soak's, or removes it.
    void Finish(bool clean, const std::vector<std::string>& mouseReports) {
        log_.close();
        if (clean) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
            return;
        }
        std::ofstream reports(path_ / "reports.log");
        for (const std::string& line : mouseReports) {
            reports << line << '\n';
        }
        std::printf("the run's log, the mouse's reports and the data folder are kept in %s\n", path_.c_str());
    }

private:
    std::filesystem::path path_;
    std::ofstream log_;
    Clock::time_point start_ = Clock::now();
};

// Lets the loop run for duration of real time.
void RunFor(std::chrono::milliseconds duration) {
    QEventLoop running;
    QTimer::singleShot(duration, &running, &QEventLoop::quit);
    running.exec();
}

class Soak {
public:
    Soak(unsigned seed, const test::SimulatedMouse& mouse, app::CMainWnd& window,
         toolkit::headless::ScriptedUser& user, RunFolder& folder)
        : seed_(seed), random_(seed), mouse_(mouse), window_(window), user_(user), folder_(folder) {
        folder_.Log("seed " + std::to_string(seed));
    }

    void Run(std::chrono::seconds duration) {
        for (const char* section : {"ms_1_check_light", "ms_1_check_prate"}) {
            AsUser("sections opened", section, [&] { user_.Click(window_, section); });
        }
        const auto end = Clock::now() + duration;
        auto nextCheckpoint = Clock::now() + kCheckpointInterval;
        while (Clock::now() < end) {
            Act();
            RunFor(std::chrono::milliseconds(Between(0, 300)));
            NoteNotConfirmedShown();
            if (Clock::now() >= nextCheckpoint) {
                Checkpoint();
                nextCheckpoint = Clock::now() + kCheckpointInterval;
            }
        }
        Checkpoint();
    }

    // Closes the window (its worker finishes and saves) and checks that the store holds every
    // profile as the page had it.
    bool CheckStore(std::unique_ptr<app::CMainWnd> window) {
        const storage::ProfileList& shown = window->Page().Profiles();
        std::vector<ProfileRecord> expected;
        for (std::size_t index = 0; index < shown.Size(); ++index) {
            expected.push_back(shown.At(index));
        }
        const std::size_t expectedCurrent = shown.CurrentIndex();
        window.reset();
        storage::ProfileList stored;
        const storage::StoreLoadReport report =
            storage::ProfileStore(folder_.Data()).LoadProfileStore(stored, u"Profile");
        bool same = report.condition == storage::StoreCondition::Intact && stored.Size() == expected.size() &&
                    stored.CurrentIndex() == expectedCurrent;
        for (std::size_t index = 0; same && index < stored.Size(); ++index) {
            same = std::memcmp(&stored.At(index), &expected[index], sizeof(ProfileRecord)) == 0;
        }
        std::printf("store: %zu profiles stored, %zu in the page: %s\n", stored.Size(), expected.size(),
                    same ? "every profile as the page had it" : "DIFFERS");
        folder_.Log(same ? "store intact" : "the store differs from the page");
        return same;
    }

    bool Report(std::chrono::seconds duration) const {
        std::printf("soak of %lld s\n", static_cast<long long>(duration.count()));
        for (const auto& [what, count] : counts_) {
            std::printf("  %-34s %ld\n", what.c_str(), count);
        }
        std::printf("  %-34s %zu\n", "reports the mouse received", mouse_.LogLines().size());
        std::printf("  %-34s %zu\n", "message boxes", modals_.size());
        for (const std::string& modal : modals_) {
            std::printf("    %s\n", modal.c_str());
        }
        std::printf("claims checked: %ld, claimed delivered without reaching the mouse: %ld\n",
                    Count("checkpoints, all confirmed"), violations_);
        std::printf("seed %u (pass it again to repeat the run)\n", seed_);
        return violations_ == 0 && modals_.empty();
    }

    void AnswerModal(toolkit::WindowImplBase& box) {
        const toolkit::Control* text = box.FindControl("warning");
        modals_.push_back(std::string(box.GetWindowClassName()) + ": " + (text != nullptr ? text->Text() : ""));
        folder_.Log("message box " + modals_.back());
        user_.Click(box, "btn_ok");
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Counts what happened, and logs it.
    void Note(const std::string& what, const std::string& detail = {}) {
        ++counts_[what];
        folder_.Log(detail.empty() ? what : what + ": " + detail);
    }
    [[nodiscard]] long Count(const std::string& what) const {
        const auto found = counts_.find(what);
        return found == counts_.end() ? 0 : found->second;
    }

    bool Control(const std::string& command) {
        if (mouse_.Control(command) != "ok") {
            Note("mouse commands refused", command);
            return false;
        }
        return true;
    }

    void Plug(const std::string& channel, bool plugged) {
        if (Control((plugged ? "plug " : "unplug ") + channel)) {
            (channel == "wired" ? wiredPlugged_ : receiverPlugged_) = plugged;
        }
    }

    void Silence(bool silent) {
        if (Control(silent ? "silent on" : "silent off")) {
            silent_ = silent;
        }
    }

    // Whether the page hears the mouse's status now: over the cable when it is in, else over the
    // receiver when the mouse is in range, as the mouse sends it.
    [[nodiscard]] bool PageHearsTheMouse() {
        const ConnectionMode& connection = window_.Page().Connection();
        if (wiredPlugged_) {
            return connection.wiredState == ConnectionMode::kAttached;
        }
        return receiverPlugged_ && !silent_ && connection.receiverState == ConnectionMode::kAttached;
    }

    // A change made on the mouse itself: only while the page hears it (a change it cannot hear
    // leaves the mouse apart from the page, which no program could know), and with time for
    // the status to arrive before the next action.
    void ChangeOnTheMouse(const char* what, const std::string& command) {
        if (!PageHearsTheMouse()) {
            Note("mouse changes left out, not heard", command);
            return;
        }
        Control(command);
        Note(what, command);
        RunFor(kStatusTime);
    }

    // A user action; one on a control out of reach (a section closed or hidden for the channel)
    // is counted and skipped.
    template <class Action>
    void AsUser(const char* what, const std::string& detail, Action action) {
        try {
            action();
            Note(what, detail);
        } catch (const toolkit::headless::ScriptError&) {
            Note("user actions out of reach", std::string(what) + " " + detail);
        }
    }

    void Act() {
        static const std::array<const char*, 2> kChannels{"wired", "receiver"};
        static const std::array<int, 4> kRates{125, 250, 500, 1000};
        switch (Between(0, 11)) {
            case 0: {
                const bool plug = Between(0, 1) == 1;
                const char* channel = kChannels[static_cast<std::size_t>(Between(0, 1))];
                Plug(channel, plug);
                Note(plug ? "plugs" : "unplugs", channel);
                break;
            }
            case 1: {
                const bool silent = Between(0, 2) == 0;
                Silence(silent);
                Note("silence switched", silent ? "on" : "off");
                break;
            }
            case 2:
                ChangeOnTheMouse("mouse DPI stage changes", "dpi-stage " + std::to_string(Between(1, 8)));
                break;
            case 3:
                ChangeOnTheMouse("mouse polling rate changes",
                                 "polling-rate " + std::to_string(kRates[static_cast<std::size_t>(Between(0, 3))]));
                break;
            case 4:
                ChangeOnTheMouse("mouse lighting changes", "light-effect " + std::to_string(Between(0, 15)));
                break;
            case 5:
                for (int status = 0; status < kBatteryFlood; ++status) {
                    Control("battery " + std::to_string(Between(0, 100)));
                }
                Note("battery floods");
                break;
            case 6:
            case 7: {
                // The value first: the order in which the program drew them before, so that a
                // seed keeps its actions.
                const int value = Between(1, 220);
                const std::string slider = "ms_1_slider_dpi_" + std::to_string(Between(1, 8));
                AsUser("DPI slider drags", slider + " to " + std::to_string(value),
                       [&] { user_.DragSlider(window_, slider, value); });
                break;
            }
            case 8: {
                const std::string option = "ms_1_option_dpi_step_" + std::to_string(Between(1, 8));
                AsUser("DPI stage clicks", option, [&] { user_.Click(window_, option); });
                break;
            }
            case 9: {
                const std::string button = "ms_1_btn_prate_" + std::to_string(Between(1, 4));
                AsUser("polling rate clicks", button, [&] { user_.Click(window_, button); });
                break;
            }
            case 10: {
                const int effect = Between(0, 5);
                AsUser("lighting effect picks", std::to_string(effect),
                       [&] { user_.PickItem(window_, "ms_1_combo_light", effect); });
                break;
            }
            default:
                AsUser("apply clicks", {}, [&] { user_.Click(window_, "ms_1_apply_btn"); });
                break;
        }
    }

    // Counts the times the page starts saying that the mouse did not confirm the change.
    void NoteNotConfirmedShown() {
        const bool shown = window_.FindControl("ms_1_label_not_confirmed")->IsVisible();
        if (shown && !notConfirmedShown_) {
            Note("times the page said not confirmed");
        }
        notConfirmedShown_ = shown;
    }

    struct PageState {
        bool applying = false;
        bool notConfirmed = false;
        std::vector<std::uint8_t> applied;
        bool operator==(const PageState&) const = default;
    };

    PageState Sample() {
        PageState state;
        state.applying = window_.FindControl("apply_ring")->IsVisible();
        state.notConfirmed = window_.FindControl("ms_1_label_not_confirmed")->IsVisible();
        const ProfileRecord applied = window_.Page().AppliedProfile();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&applied);
        state.applied.assign(bytes, bytes + sizeof(ProfileRecord));
        return state;
    }

    // The mouse back in range on some channel, the pending work done, then an apply; once the
    // page is idle, the mouse must hold the applied profile unless the page says otherwise.
    void Checkpoint() {
        Silence(false);
        const char* channel = Between(0, 1) == 0 ? "wired" : "receiver";
        Plug(channel, true);
        folder_.Log(std::string("checkpoint over ") + channel);
        RunFor(kSettleTime);
        AsUser("apply clicks", "checkpoint", [&] { user_.Click(window_, "ms_1_apply_btn"); });
        const auto giveUp = Clock::now() + kIdleWait;
        PageState before = Sample();
        while (true) {
            RunFor(500ms);
            const PageState now = Sample();
            if (now == before && !now.applying) {
                break;
            }
            if (Clock::now() > giveUp) {
                Note("checkpoints never idle");
                return;
            }
            before = now;
        }
        if (before.notConfirmed) {
            Note("checkpoints, change not confirmed");
            return;
        }
        Note("checkpoints, all confirmed");
        ProfileRecord applied;
        std::memcpy(&applied, before.applied.data(), sizeof applied);
        const std::string answer = mouse_.Compare(applied);
        folder_.Log("the mouse compared with the applied profile: " + answer);
        if (answer != "ok") {
            ++violations_;
            std::printf("claimed delivered, but the mouse %s\n", answer.c_str());
        }
    }

    unsigned seed_;
    std::mt19937 random_;
    const test::SimulatedMouse& mouse_;
    app::CMainWnd& window_;
    toolkit::headless::ScriptedUser& user_;
    RunFolder& folder_;
    std::map<std::string, long> counts_;
    std::vector<std::string> modals_;
    long violations_ = 0;
    // What the soak did to the mouse: it starts on both channels, in range.
    bool wiredPlugged_ = true;
    bool receiverPlugged_ = true;
    bool silent_ = false;
    bool notConfirmedShown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (argc < 2 || argc > 3 || seconds <= 0) {
        std::fprintf(stderr, "usage: soak SECONDS [SEED]\n");
        return 2;
    }
    // Chosen once the program runs with the fake hidapi: the start before that ends in exec.
    PutTheFakeHidapiFirst(argv);
    const unsigned seed =
        argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
    // Line by line, so that the seed and every line before a sanitizer's abort reach a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    RunFolder folder;
    std::printf("seed %u, log in %s\n", seed, folder.Path().c_str());
    const test::SimulatedMouse mouse("wired,receiver", "100");
    QCoreApplication application(argc, argv);
    platform::QtEventLoop loop;
    toolkit::headless::HeadlessFrontEnd screen;
    toolkit::headless::ScriptedUser user(screen);
    toolkit::Toolkit toolkit(loop, screen, toolkit::ResourceManager(std::filesystem::path(ORVEX_SOURCE_DIR) / "res"));
    toolkit.LoadLanguage("lan/EN.xml");
    std::unique_ptr<app::CMainWnd> window = app::OpenMainWindow(
        toolkit, {folder.Data(), ORVEX_OUTPUT_DIR, {"", "", "en_US.UTF-8"}, test::NewXkbLayout("us"), true, {}});

    Soak soak(seed, mouse, *window, user, folder);
    for (int answer = 0; answer < kModalAnswers; ++answer) {
        screen.AnswerNextModal([&soak](toolkit::WindowImplBase& box) { soak.AnswerModal(box); });
    }
    const std::chrono::seconds duration(seconds);
    soak.Run(duration);
    const bool clean = soak.Report(duration);
    const bool stored = soak.CheckStore(std::move(window));
    folder.Finish(clean && stored, mouse.LogLines());
    return clean && stored ? 0 : 1;
}
