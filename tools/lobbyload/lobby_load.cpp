// lobby_load.cpp -- many light players ask the lobby for a quick match at the same moment: each
// host answers with its own number, so each joiner names its partner and every pairing can be
// checked (each player paired once, each host by one joiner); prints pairings per second and the
// slowest pairing. With --stop-midway COMMAND, COMMAND (which stops the last lobby given) runs once
// half the pairs are made; the players of that lobby are then counted apart, and every other
// player's failure is named by its reason.
#include "net/lobby/lobby_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    bool ok = false;
    bool hosting = false;
    int lobby = 0; // which of the lobbies given
    int partner = 0; // a joiner's host
    double seconds = 0; // from asking to being paired
    std::string error;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string stopMidway;
    if (args.size() >= 2 && args[args.size() - 2] == "--stop-midway") {
        stopMidway = args.back();
        args.resize(args.size() - 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: lobby-load PLAYERS URL [URL...] [--stop-midway COMMAND]\n");
        return 2;
    }
    const int players = std::atoi(args[0].c_str());
    if (players < 2 || players > 2000 || players % 2 != 0) {
        std::fprintf(stderr, "lobby-load: PLAYERS is an even number from 2 to 2000\n");
        return 2;
    }
    const std::vector<std::string> urls(args.begin() + 1, args.end());
    const int stopped = stopMidway.empty() ? -1 : static_cast<int>(urls.size()) - 1;
    std::atomic<int> paired { 0 };
    std::atomic<bool> stopRan { false };
    std::vector<Result> results(static_cast<size_t>(players) + 1);
    // Everyone connects first, then all ask at once: the lobby sees the burst, not the start-up.
    std::vector<tarn::LobbyClient> clients(static_cast<size_t>(players) + 1);
    for (int p = 1; p <= players; ++p) {
        std::string error;
        results[static_cast<size_t>(p)].lobby = p % static_cast<int>(urls.size());
        if (!clients[p].Connect(urls[static_cast<size_t>(p) % urls.size()], error)) {
            std::fprintf(stderr, "lobby-load: player %d: %s\n", p, error.c_str());
            return 1;
        }
    }
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 1; p <= players; ++p) {
        threads.emplace_back([&, p] {
            Result &result = results[static_cast<size_t>(p)];
            // Each host answers with its number, so that every joiner names its partner.
            std::string said;
            result.ok
                = clients[p].QuickMatch(static_cast<uint64_t>(p) * 0x9e3779b97f4a7c15ull, result.hosting, result.error);
            if (result.ok && result.hosting)
                result.ok = clients[p].WaitForJoiner(std::to_string(p), 20000, said, result.error);
            else if (result.ok)
                result.ok = clients[p].AskHost("j", said, result.error);
            result.partner = result.ok && !result.hosting ? std::atoi(said.c_str()) : 0;
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (result.ok && !result.hosting && ++paired == players / 4 && !stopMidway.empty()
                && !stopRan.exchange(true))
                std::printf("half the pairs made; stopping the last lobby: %d\n", std::system(stopMidway.c_str()));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double total = std::chrono::duration<double>(Clock::now() - start).count();

    int failures = 0, hosts = 0, pairs = 0, lost = 0;
    double slowest = 0;
    std::map<int, int> timesNamed;
    std::map<std::string, int> reasons;
    for (int p = 1; p <= players; ++p) {
        const Result &result = results[static_cast<size_t>(p)];
        if (!result.ok && result.lobby == stopped) {
            ++lost;
            continue;
        }
        if (!result.ok) {
            ++failures;
            ++reasons[result.error];
            continue;
        }
        slowest = std::max(slowest, result.seconds);
        if (result.hosting)
            ++hosts;
        else
            ++timesNamed[result.partner], ++pairs;
    }
    int twice = 0, wrong = 0;
    for (const auto &[host, times] : timesNamed) {
        twice += times > 1;
        wrong += host < 1 || host > players || !results[static_cast<size_t>(host)].hosting;
    }
    std::printf("players %d over %zu lobbies: %d pairs, %d hosts, %d failed, %d hosts named twice, %d joiners "
                "named no host\n",
        players, urls.size(), pairs, hosts, failures, twice, wrong);
    if (stopped >= 0)
        std::printf("players of the stopped lobby that did not pair: %d\n", lost);
    for (const auto &[reason, count] : reasons)
        std::printf("  %d failed: %s\n", count, reason.c_str());
    std::printf("pairings per second %.1f; slowest pairing %.3f s\n", pairs / total, slowest);
    // A host of a surviving lobby may have been paired with a player of the stopped one, who never
    // came: it counts as paired there.
    return failures == 0 && twice == 0 && wrong == 0 && (stopped >= 0 || pairs == hosts) ? 0 : 1;
}
