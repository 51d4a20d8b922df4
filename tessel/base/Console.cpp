// The console's commands, its settings and its copy of the log. The listener (base/ConsoleServer) runs
// the commands on its thread; whatever touches engine objects is queued from here to the main thread.
#include "base/Console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>
#include <utility>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "base/Utils.h"
#include "base/Version.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {

// Room for a tap or a swipe across any screen; a longer swipe would queue millions of moves.
constexpr float kMaxSwipeSteps = 10000.0f;

// The few fixed replies that carry their terminating zero byte on the wire.
void sendWithZero(ConsoleConnection& client, const char* text) {
    client.send(text, std::strlen(text) + 1);
}

// Walks the tree depth first, each parent before its children, with one dash per level in front of
// the description. The result counts the node itself plus everything below it: a scene with two
// children, one of which has a child of its own, gives 1 + 2 + 1 = 4. It reads live nodes, so it
// belongs on the main thread.
int printSceneGraph(ConsoleConnection& client, Node* node, int depth) {
    client.send(std::string(static_cast<size_t>(depth), '-'));
    client.sendFormatted(" %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += printSceneGraph(client, child, depth + 1);
    }
    return total;
}

// Runs as a queued reply under Prompt::Now, where the queueing code sends no prompt after it. That
// is why both the early return and the normal end send the prompt themselves.
void printRunningScene(ConsoleConnection& client) {
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        client.send("scenegraph: no scene is running\n");
        client.send(kConsolePrompt);
        return;
    }
    client.send("\n");
    const int total = printSceneGraph(client, scene, 0);
    client.sendFormatted("Total Nodes: %d\n", total);
    client.send(kConsolePrompt);
}

// Queued under Prompt::Now like the scene graph listing, so each way out has to finish with the
// prompt.
void printFileUtilsInfo(ConsoleConnection& client) {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils) {
        client.send("fileutils: not available\n");
        client.send(kConsolePrompt);
        return;
    }
    client.send("\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) {
        client.sendFormatted("%s\n", path.c_str());
    }
    client.send("\nResolution Order:\n");
    for (const std::string& order : fileUtils->getSearchResolutionsOrder()) {
        client.sendFormatted("%s\n", order.c_str());
    }
    client.send("\nWritable Path:\n");
    client.sendFormatted("%s\n", fileUtils->getWritablePath().c_str());
    client.send("\nFull Path Cache:\n");
    for (const auto& [name, fullPath] : fileUtils->getFullPathCache()) {
        client.sendFormatted("%s -> %s\n", name.c_str(), fullPath.c_str());
    }
    client.send(kConsolePrompt);
}

// Queued under Prompt::WithReply: replyOnMainThread adds the prompt once this returns, so sending
// one here, on either path, would show it twice.
void printResolution(ConsoleConnection& client) {
    Director* director = Director::getInstanceIfExists();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) {
        client.send("resolution: there is no GL view\n");
        return;
    }
    // A view can only have come from a director, so the director is not null past the check above.
    const Size points = director->getWinSize();
    // Points times the content scale factor gives pixels: 480 x 320 points at a factor of 2 print
    // as 960 x 640. The casts below cut off fractions, because the format expects ints.
    const Size pixels = points * director->getContentScaleFactor();
    const Size design = view->getDesignResolutionSize();
    const Rect visible = view->getVisibleRect();
    client.sendFormatted(
        "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
        "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
        static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
        static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
        static_cast<int>(view->getResolutionPolicy()), static_cast<int>(visible.origin.x),
        static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
        static_cast<int>(visible.size.height));
}

// Runs on the main thread as part of the projection reply. The cases go by the number behind
// Director::Projection, so reordering that enum would change the names printed here without any
// compile error. A missing director and an unlisted number both give "unknown".
const char* projectionName() {
    Director* director = Director::getInstanceIfExists();
    if (!director) {
        return "unknown";
    }
    switch (static_cast<int>(director->getProjection())) {
    case 0:
        return "2d";
    case 1:
        return "3d";
    case 2:
        return "custom";
    default:
        return "unknown";
    }
}

enum class TouchPhase { Begin, Move, End };

// One step of a gesture, held by value, so the whole list can be built on the listener's thread
// and moved into the queued function.
struct TouchPoint {
    TouchPhase phase;
    float x;
    float y;
};

// One gesture, replayed on the main thread in one call: however long the swipe, it is one queued
// function, not one per step.
void replayGesture(intptr_t touchId, const std::vector<TouchPoint>& points) {
    // Director and view are looked up when the gesture is replayed, not when it is queued, since
    // either may have gone in between. Without a view the gesture is dropped.
    Director* director = Director::getInstanceIfExists();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) {
        return;
    }
    for (const TouchPoint& point : points) {
        // The view takes arrays by address together with a count, here 1. Local copies provide
        // those addresses while the list itself stays const.
        float x = point.x;
        float y = point.y;
        switch (point.phase) {
        case TouchPhase::Begin:
            view->handleTouchesBegin(1, &touchId, &x, &y);
            break;
        case TouchPhase::Move:
            view->handleTouchesMove(1, &touchId, &x, &y);
            break;
        case TouchPhase::End:
            view->handleTouchesEnd(1, &touchId, &x, &y);
            break;
        }
    }
}

intptr_t newTouchId() {
    // A fresh id per gesture; the engine's own random state is left alone.
    std::minstd_rand engine(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return static_cast<intptr_t>(engine());
}

// Held by the queued function: the job counts against its client until the function is destroyed,
// whether it ran or was dropped with the scheduler.
struct JobTicket {
    Console::Connection client;
    // Kept so that endJob is given the same flag as beginJob; the two calls have to match for the
    // client's count to come out even.
    bool carriesReply;
    JobTicket(Console::Connection connection, bool reply)
        : client(std::move(connection)), carriesReply(reply) {
        client->beginJob(carriesReply);
    }
    ~JobTicket() { client->endJob(carriesReply); }
    // Not copyable: a second copy would call endJob twice for a single beginJob. Closures
    // therefore share one ticket through a shared_ptr.
    JobTicket(const JobTicket&) = delete;
    JobTicket& operator=(const JobTicket&) = delete;
};

// Null while there is no director. The two queueing functions below take that as the engine not
// running and queue nothing.
Scheduler* mainThreadScheduler() {
    Director* director = Director::getInstanceIfExists();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

// --- Construction ----------------------------------------------------------------------------------------

Console::Console()
    : _server([this](const Connection& client, const std::string& line) { runCommandLine(client, line); },
              [this] { return isForwardingLog() ? takePendingLog() : std::vector<std::string>(); }) {
    // All commands are registered during construction, before listen can be called, so the table
    // is complete by the time a client's line is looked up in it.
    addCommand("allocator", "Display allocator diagnostics for all allocators", &Console::commandAllocator);
    addCommand("config", "Print the Configuration object", &Console::commandConfig);
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               &Console::commandDebugMsg);
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               &Console::commandDirector);
    addCommand("exit", "Close connection to the console", &Console::commandExit);
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               &Console::commandFileUtils);
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", &Console::commandFps);
    addCommand("help", "Print this message", &Console::commandHelp);
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               &Console::commandProjection);
    addCommand("resolution",
               "Change or print the window resolution. Args: [width height resolution_policy | ]",
               &Console::commandResolution);
    addCommand("scenegraph", "Print the scene graph", &Console::commandSceneGraph);
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               &Console::commandTextures);
    addCommand("touch",
               "simulate touch event via console, type -h or [touch help] to list supported directives",
               &Console::commandTouch);
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]", &Console::commandUpload);
    addCommand("version", "print version string ", &Console::commandVersion);
}

Console::~Console() {
    // The server's callbacks and the command handlers hold a pointer to this console, so the
    // listener has to end before the members are destroyed.
    stop();
}

// Wraps the member function in a closure bound to this console, so the table can hold one kind of
// handler. Registering a name a second time replaces the earlier entry.
void Console::addCommand(const std::string& name, const std::string& help,
                         void (Console::*command)(const Connection&, const std::string&)) {
    _commands[name] =
        ConsoleCommand{name, help, [this, command](const Connection& client, const std::string& args) {
                           (this->*command)(client, args);
                       }};
}

// --- Log forwarding --------------------------------------------------------------------------------------

void Console::queueLogLine(const std::string& line) {
    // The flag is only a cheap gate and protects no data, so relaxed order is enough; the mutex
    // below guards the queue. A line logged just as forwarding is switched may fall on either
    // side.
    if (!_forwardLog.load(std::memory_order_relaxed)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_pendingLogMutex);
    // The bound counts bytes, not lines, and it is the new line that gives way while the waiting
    // ones stay. With 10 bytes of room left, a 20-byte line is dropped and counted, yet a 5-byte
    // line after it is still kept.
    if (_pendingLogBytes + line.size() > kMaxPendingLogBytes) {
        ++_droppedLogLines;
        return;
    }
    _pendingLogBytes += line.size();
    _pendingLog.push_back(line);
}

std::vector<std::string> Console::takePendingLog() {
    std::vector<std::string> lines;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(_pendingLogMutex);
        // The lines are moved out under the lock, so threads that log wait only for the swap.
        // List, drop count and byte count are reset together; a byte count left standing would
        // keep using up the bound for lines already taken.
        lines = std::exchange(_pendingLog, {});
        dropped = std::exchange(_droppedLogLines, 0);
        _pendingLogBytes = 0;
    }
    if (dropped > 0) {
        // Made here, not logged: a log line would queue itself behind the very bound it reports.
        lines.insert(lines.begin(),
                     tessel::joinText("console: ", dropped,
                                      " log lines were dropped: more waited than the console keeps\n"));
    }
    return lines;
}

// --- Settings and listener -------------------------------------------------------------------------------

bool Console::parseSettings(const std::string& text, Settings* outSettings) {
    // The first colon splits the text, so the token may contain more of them: "8080:ab:cd" gives
    // port 8080 and the token "ab:cd".
    const size_t colon = text.find(':');
    // An empty port has to be refused here, because strtol turns empty text into 0 with no error
    // and the range check below would let it through.
    TS_FAIL_IF(colon == std::string::npos || colon == 0, false,
               "console: %s must be PORT:TOKEN; the console stays off", kSettingEnv);
    const std::string portText = text.substr(0, colon);
    char* end = nullptr;
    // strtol reports an overflow through errno but does not clear it on success, so a value left
    // by an earlier call would look like a failure.
    errno = 0;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // errno catches numbers too large for a long, and the end pointer catches trailing characters:
    // "80x" stops at the x and is refused.
    TS_FAIL_IF(errno != 0 || *end != '\0' || port < 0 || port > 65535, false,
               "console: port '%s' of %s is not a port number; the console stays off", portText.c_str(),
               kSettingEnv);
    TS_FAIL_IF(colon + 1 >= text.size(), false, "console: %s has no token; the console stays off",
               kSettingEnv);
    // The output is written only after every check has passed, so a refused setting leaves the
    // caller's Settings as they were.
    outSettings->port = static_cast<int>(port);
    outSettings->token = text.substr(colon + 1);
    return true;
}

bool Console::listenFromEnvironment() {
    // An unset variable and an empty one both mean that no console is wanted, and return false
    // without a message. Only text that is present but malformed is reported, by parseSettings.
    const char* setting = std::getenv(kSettingEnv);
    if (!setting || setting[0] == '\0') {
        return false;
    }
    Settings settings;
    if (!parseSettings(setting, &settings)) {
        return false;
    }
    return listen(settings);
}

bool Console::listen(const Settings& settings) {
    // The checks come before any change of state, so a refused call leaves the console as it was.
    // Token length and port range are tested again here because a caller may fill in Settings
    // without going through parseSettings.
    TS_FAIL_IF(isListening(), false, "console: already listening on 127.0.0.1:%d", getPort());
    TS_FAIL_IF(settings.token.size() < kMinTokenLength, false,
               "console: not started: the token must be at least %zu characters", kMinTokenLength);
    TS_FAIL_IF(settings.port < 0 || settings.port > 65535, false, "console: port %d is out of range",
               settings.port);

    // Taken here, on the main thread, and kept: the file utilities are not for the listener's thread.
    std::string uploadDirectory;
    // The directory stays empty when there are no file utilities or no writable path. Otherwise a
    // missing slash is added first, so "/data/app" is joined as "/data/app/" plus the upload
    // folder.
    if (FileUtils* fileUtils = FileUtils::getInstance()) {
        std::string writable = fileUtils->getWritablePath();
        if (!writable.empty() && writable.back() != '/') {
            writable += '/';
        }
        uploadDirectory = writable.empty() ? "" : fileUtils->getSuitableFOpen(writable + kUploadFolder);
    }
    if (!_server.start(settings, uploadDirectory)) {
        return false;
    }
    // Attached only after the server has started, so a failed start leaves the log alone. A
    // console already attached keeps its place, and the flag records whether stop has anything to
    // undo.
    if (!getLogConsole()) {
        setLogConsole(this);
        _attachedToLog = true;
    }
    log("console: listening on 127.0.0.1:%d", getPort());
    return true;
}

void Console::stop() {
    if (!isListening()) {
        return;
    }
    _server.stop();
    // Both tests are needed: the flag says this console attached itself, and the comparison says
    // no other console has taken the log since. Clearing without them could detach someone else's
    // console.
    if (_attachedToLog && getLogConsole() == this) {
        setLogConsole(nullptr);
    }
    _attachedToLog = false;
}

void Console::runCommandLine(const Connection& client, const std::string& line) {
    if (line.empty()) {
        return;
    }
    // Splits at the first blank only and passes the rest on untouched: "touch tap 10 20" runs
    // "touch" with "tap 10 20". With no blank, the whole line is the name and the arguments are
    // empty. A line that starts with a blank has an empty name and is answered as unknown.
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string args = blank == std::string::npos ? "" : line.substr(blank + 1);
    auto it = _commands.find(name);
    if (it == _commands.end()) {
        client->sendFormatted("Unknown command '%s'. Type 'help' for options\n", name.c_str());
        return;
    }
    it->second.handler(client, args);
}

// For work that sends nothing back to the client. With no scheduler the work is discarded without
// running, and false is returned.
bool Console::queueOnMainThread(const Connection& client, std::function<void()> work) {
    Scheduler* scheduler = mainThreadScheduler();
    if (!scheduler) {
        return false;
    }
    // The ticket is made before the function is queued, so the job counts from this moment. It is
    // shared because it cannot be copied while the closure may be; the job ends when the last
    // holder is gone.
    auto ticket = std::make_shared<JobTicket>(client, false);
    scheduler->performFunctionInEngineThread([ticket, work = std::move(work)] { work(); });
    return true;
}

// For work that answers the client from the main thread. Under Prompt::WithReply the prompt is
// held back here and sent after the reply; under Prompt::Now nothing is held, and the reply
// functions used that way in this file end with a prompt of their own. A new reply function has to
// fit the mode it is queued with.
void Console::replyOnMainThread(const Connection& client, Prompt prompt,
                                std::function<void(ConsoleConnection&)> reply) {
    Scheduler* scheduler = mainThreadScheduler();
    if (!scheduler) {
        client->send("console: the engine is not running\n");
        return;
    }
    // Held before the function is queued: once queued, the main thread may run it at any moment
    // and send the prompt before the hold is in place.
    if (prompt == Prompt::WithReply) {
        client->holdPrompt();
    }
    auto ticket = std::make_shared<JobTicket>(client, true);
    scheduler->performFunctionInEngineThread([ticket, reply = std::move(reply), prompt] {
        // The closure still owns the ticket while the reply runs, so the job is not counted as
        // finished until the reply and its prompt have been sent.
        reply(*ticket->client);
        if (prompt == Prompt::WithReply) {
            ticket->client->send(kConsolePrompt);
        }
    });
}

// --- Commands --------------------------------------------------------------------------------------------

void Console::commandAllocator(const Connection& client, const std::string&) {
    client->send("allocator diagnostics not available. TS_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                 "tsConfig");
}

void Console::commandConfig(const Connection& client, const std::string&) {
    // Queued even though it only reads: Configuration is for the main thread only, and getInstance
    // creates the singleton if there is none yet.
    replyOnMainThread(client, Prompt::Now, [](ConsoleConnection& reply) {
        reply.send(Configuration::getInstance()->getInfo());
        reply.send(kConsolePrompt);
    });
}

// Handled directly on the listener's thread, since it touches no engine object. Any text other
// than "on" or "off", not just an empty one, prints the current state.
void Console::commandDebugMsg(const Connection& client, const std::string& args) {
    if (args == "on") {
        setForwardingLog(true);
    } else if (args == "off") {
        setForwardingLog(false);
    } else {
        client->sendFormatted("Debug message is: %s\n", isForwardingLog() ? "on" : "off");
    }
}

void Console::commandDirector(const Connection& client, const std::string& args) {
    if (args == "help" || args == "-h") {
        client->send(
            "available director directives:\n"
            "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
            "\tend, exit this app.\n"
            "\tresume, resume all scheduled timers\n"
            "\tstop, Stops the animation. Nothing will be drawn.\n"
            "\tstart, Restart the animation again, Call this function only if [director stop] was "
            "called earlier\n");
        return;
    }
    // The directive is chosen here and called later on the main thread. An unknown or missing word
    // leaves the pointer null, and the command then ends without queueing anything or replying.
    void (Director::*directive)() = nullptr;
    if (args == "pause") {
        directive = &Director::pause;
    } else if (args == "resume") {
        directive = &Director::resume;
    } else if (args == "stop") {
        directive = &Director::stopAnimation;
    } else if (args == "start") {
        directive = &Director::startAnimation;
    } else if (args == "end") {
        directive = &Director::end;
    }
    if (directive) {
        queueOnMainThread(client, [directive] {
            // Looked up again when the function runs; a director captured at queueing time might
            // be gone by then.
            if (Director* director = Director::getInstanceIfExists()) {
                (director->*directive)();
            }
        });
    }
}

void Console::commandExit(const Connection& client, const std::string&) {
    client->requestClose();
}

void Console::commandFileUtils(const Connection& client, const std::string& args) {
    if (args == "flush") {
        queueOnMainThread(client, [] {
            if (FileUtils* fileUtils = FileUtils::getInstance()) {
                fileUtils->purgeCachedEntries();
            }
        });
    } else if (args.empty()) {
        // Without arguments the search paths, resolution order, writable path and path cache are
        // listed. The listing walks FileUtils' own containers, so it is made on the main thread.
        replyOnMainThread(client, Prompt::Now, printFileUtilsInfo);
    } else {
        client->sendFormatted("Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                              args.c_str());
    }
}

void Console::commandFps(const Connection& client, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        queueOnMainThread(client, [on] {
            if (Director* director = Director::getInstanceIfExists()) {
                director->setDisplayStats(on);
            }
        });
        return;
    }
    // Reached with any argument other than "on" or "off". Without a director the answer is "off".
    replyOnMainThread(client, Prompt::WithReply, [](ConsoleConnection& reply) {
        Director* director = Director::getInstanceIfExists();
        reply.sendFormatted("FPS is: %s\n", director && director->isDisplayStats() ? "on" : "off");
    });
}

void Console::commandHelp(const Connection& client, const std::string&) {
    sendWithZero(*client, "\nAvailable commands:\n");
    std::string listing;
    for (const auto& [name, command] : _commands) {
        listing += '\t';
        listing += name;
        // Lines up the help texts on tab stops of 8 columns. After the leading tab, "fps" fills no
        // whole stop and gets 3 tabs, while "resolution" with 10 letters fills one and gets 2;
        // both texts start at column 32.
        const int tabs = 3 - static_cast<int>(name.size() / 8);
        // Names of 24 letters or more leave zero or fewer tabs. Without this test a negative
        // number would turn into a huge size_t in append.
        if (tabs > 0) {
            listing.append(static_cast<size_t>(tabs), '\t');
        }
        listing += command.help;
        listing += '\n';
    }
    client->send(listing);
}

void Console::commandProjection(const Connection& client, const std::string& args) {
    // Only these two can be set from the console; "custom" can be reported by projectionName but
    // is refused as an argument here.
    if (args == "2d" || args == "3d") {
        const Director::Projection projection =
            args == "2d" ? Director::Projection::TwoD : Director::Projection::ThreeD;
        queueOnMainThread(client, [projection] {
            if (Director* director = Director::getInstanceIfExists()) {
                director->setProjection(projection);
            }
        });
    } else if (!args.empty()) {
        client->sendFormatted("Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n",
                              args.c_str());
    } else {
        replyOnMainThread(client, Prompt::WithReply, [](ConsoleConnection& reply) {
            reply.sendFormatted("Current projection: %s\n", projectionName());
        });
    }
}

void Console::commandResolution(const Connection& client, const std::string& args) {
    if (args.empty()) {
        // printResolution sends no prompt of its own, which is why it is queued with
        // Prompt::WithReply.
        replyOnMainThread(client, Prompt::WithReply, printResolution);
        return;
    }
    std::istringstream in(args);
    int width = 0;
    int height = 0;
    int policy = 0;
    in >> width >> height >> policy;
    // Recorded before the trailing blanks are skipped. Reading the last number of "960 640 2"
    // already reaches the end of the text, and skipping blanks from there may itself set the fail
    // bit. A missing, non-numeric or overflowing number makes this false.
    const bool read = !in.fail();
    in >> std::ws;
    // Three whole numbers and nothing after them; a size of zero or less would break the view's scales.
    if (!read || !in.eof() || width <= 0 || height <= 0 || policy < 0 ||
        policy > static_cast<int>(ResolutionPolicy::UNSET)) {
        client->sendFormatted("Unsupported argument: '%s'. Supported arguments: 'width height "
                              "resolution_policy' or nothing\n",
                              args.c_str());
        return;
    }
    // The three numbers are captured by value, as the stream and the argument text are gone by the
    // time this runs. What changes is the view's design resolution, and without a view nothing
    // happens.
    queueOnMainThread(client, [width, height, policy] {
        Director* director = Director::getInstanceIfExists();
        if (GLView* view = director ? director->getOpenGLView() : nullptr) {
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandSceneGraph(const Connection& client, const std::string&) {
    replyOnMainThread(client, Prompt::Now, printRunningScene);
}

void Console::commandTextures(const Connection& client, const std::string& args) {
    if (args == "flush") {
        queueOnMainThread(client, [] {
            Director* director = Director::getInstanceIfExists();
            // The cache is fetched through the director on the main thread; with either one
            // missing, the flush does nothing.
            if (TextureCache* cache = director ? director->getTextureCache() : nullptr) {
                cache->removeAllTextures();
            }
        });
    } else if (args.empty()) {
        replyOnMainThread(client, Prompt::Now, [](ConsoleConnection& reply) {
            Director* director = Director::getInstanceIfExists();
            TextureCache* cache = director ? director->getTextureCache() : nullptr;
            // Without a cache (after a reset) the listing is the one of an empty cache.
            reply.send(cache ? cache->dumpDebugInfo()
                             : std::string("TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n"));
            reply.send(kConsolePrompt);
        });
    } else {
        client->sendFormatted("Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                              args.c_str());
    }
}

// Splits at every single blank, so two in a row yield an empty part, while one trailing blank
// yields nothing: "tap  5" gives "tap", "" and "5", but "tap 5 " gives "tap" and "5". Empty text
// gives an empty list. The touch command relies on this, as an extra blank in the middle makes its
// count of parts wrong.
std::vector<std::string> Console::splitArguments(const std::string& args) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t blank = args.find(' ', start);
        if (blank == std::string::npos) {
            if (start < args.size()) {
                parts.push_back(args.substr(start));
            }
            return parts;
        }
        parts.push_back(args.substr(start, blank - start));
        start = blank + 1;
    }
}

// The whole text has to be one number. Turning off blank skipping refuses a leading blank, and
// requiring the end of the text refuses leftovers: "1.5" passes, "1.5x" and "" do not.
bool Console::isFloatText(const std::string& text) {
    std::istringstream in(text);
    double value = 0.0;
    in >> std::noskipws >> value;
    return !in.fail() && in.eof();
}

void Console::commandTouch(const Connection& client, const std::string& args) {
    if (args == "help" || args == "-h") {
        client->send("available touch directives:\n"
                     "\ttap x y: simulate touch tap at (x,y)\n"
                     "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
        return;
    }
    const std::vector<std::string> parts = splitArguments(args);
    if (parts.empty()) {
        return;
    }
    // Tests every part after the directive. The list is known not to be empty here, so begin() + 1
    // is valid.
    auto allFloats = [&parts] {
        return std::all_of(parts.begin() + 1, parts.end(),
                           [](const std::string& part) { return isFloatText(part); });
    };
    // Indexes without a check, so it may be called only after the number of parts has been
    // verified.
    auto coordinate = [&parts](size_t i) { return static_cast<float>(truncatedAtof(parts[i].c_str())); };

    if (parts[0] == "tap") {
        // The directive plus two coordinates makes three parts. The count is tested first, so the
        // text checks run only on a list of the right length.
        if (parts.size() != 3 || !allFloats()) {
            client->send("touch: invalid arguments.\n");
            return;
        }
        const float x = coordinate(1);
        const float y = coordinate(2);
        // One id per gesture, copied into its function: a later gesture gets its own.
        const intptr_t touchId = newTouchId();
        // A tap is a begin and an end at the same point with no move between them, both delivered
        // in one call on the main thread.
        std::vector<TouchPoint> points = {{TouchPhase::Begin, x, y}, {TouchPhase::End, x, y}};
        queueOnMainThread(client, [touchId, points = std::move(points)] { replayGesture(touchId, points); });
        return;
    }
    if (parts[0] != "swipe") {
        return;
    }
    if (parts.size() != 5 || !allFloats()) {
        client->send("touch: invalid arguments.\n");
        return;
    }
    const float x1 = coordinate(1);
    const float y1 = coordinate(2);
    const float x2 = coordinate(3);
    const float y2 = coordinate(4);
    // These are distances without direction, and they count down as steps are made; the direction
    // comes from comparing the end points.
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    // Finiteness is tested separately because a NaN compares false with any limit and would slip
    // past the last test. The limit applies to the longer axis, which decides the number of steps,
    // and so also bounds the size of the list built below.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::max(dx, dy) > kMaxSwipeSteps) {
        client->send("touch: invalid arguments.\n");
        return;
    }
    std::vector<TouchPoint> points;
    points.push_back({TouchPhase::Begin, x1, y1});
    float x = x1;
    float y = y1;
    // The longer axis advances one unit per move until at most one unit is left, which the end
    // point covers. From x = 10 to x = 14 at constant y, the moves are at 11, 12 and 13, and the
    // touch ends at 14.
    if (dx > dy) {
        while (dx > 1.0f) {
            x += x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
            // The step is the minor distance over the major distance still to go.
            if (y1 < y2) {
                y += dy / dx;
            } else if (y1 > y2) {
                y -= dy / dx;
            }
            points.push_back({TouchPhase::Move, x, y});
            dx -= 1.0f;
        }
    } else {
        // The same walk with the axes exchanged. Equal distances come here too, as does a swipe
        // whose two points coincide; that one makes no moves, only a begin and an end.
        while (dy > 1.0f) {
            if (x1 < x2) {
                x += dx / dy;
            } else if (x1 > x2) {
                x -= dx / dy;
            }
            y += y1 < y2 ? 1.0f : (y1 > y2 ? -1.0f : 0.0f);
            points.push_back({TouchPhase::Move, x, y});
            dy -= 1.0f;
        }
    }
    // The touch ends on the coordinates the client gave, not on the running x and y.
    points.push_back({TouchPhase::End, x2, y2});
    const intptr_t touchId = newTouchId();
    queueOnMainThread(client, [touchId, points = std::move(points)] { replayGesture(touchId, points); });
}

void Console::commandUpload(const Connection& client, const std::string&) {
    // Here the line is read already: an upload without a name and data on it has nothing to store.
    sendWithZero(*client, "upload: invalid file name!\n");
}

void Console::commandVersion(const Connection& client, const std::string&) {
    client->sendFormatted("%s\n", tesselVersion());
}

} // namespace tessel
