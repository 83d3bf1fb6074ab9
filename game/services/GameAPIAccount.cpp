/*
 * Encodes and decodes player names, and passes account and battle calls on to the remote client.
 * Registration is asynchronous: while its reply is pending, actions handed to afterAccount wait in
 * a queue that onRegister empties. Battle results are flattened here into "|"-separated lists and
 * 0/1 flags, with the band and its equipment read from the profile at the time of the call.
 */
#include <array>

#include "core/Game.h"
#include "engine/sys/Log.h"
#include "services/GameAPI.h"

namespace {
// The characters written as their code, in the order they are replaced.
constexpr std::array<std::pair<char, const char*>, 10> kCoded = {{{'&', "{38}"},
                                                                  {';', "{59}"},
                                                                  {'|', "{124}"},
                                                                  {'/', "{47}"},
                                                                  {'\\', "{92}"},
                                                                  {':', "{58}"},
                                                                  {',', "{44}"},
                                                                  {'_', "{95}"},
                                                                  {'\'', "{39}"},
                                                                  {'"', "{34}"}}};

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

std::string joined(const int* v, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? "|" : "") + std::to_string(v[i]);
  return out;
}
}  // namespace

// Braces are dropped first, so that a brace in the result can only belong to a code: "A&B_{x}"
// becomes "A{38}B{95}x". The codes hold only braces and digits, which the table does not replace,
// so no pass alters the codes of an earlier one.
std::string GameAPI::NameEncode(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != '{' && c != '}') s += c;
  for (const auto& [c, code] : kCoded) replaceAll(s, std::string(1, c), code);
  return s;
}

// Braces dropped by NameEncode do not come back: "A{38}B{95}x" gives "A&B_x".
std::string GameAPI::NameDecode(const std::string& safe) {
  std::string s = safe;
  for (const auto& [c, code] : kCoded) replaceAll(s, code, std::string(1, c));
  return s;
}

void GameAPI::pulse() {
  if (Remote) Remote->pulse();
  if (MM_API) MM_API->pulse();
  if (BATTLE_API) BATTLE_API->pulse();
}

void GameAPI::registerAccount() {
  std::weak_ptr<GameAPI> weak = Game::API;
  // Set before the request goes out, so that a reply arriving within the call still clears it.
  registering_ = true;
  Remote->registerAccount([weak](const std::string& rcode, const std::string& msg) {
    if (auto a = weak.lock()) a->onRegister(rcode, msg);
  });
}

void GameAPI::onRegister(const std::string& rcode, const std::string&) {
  if (rcode == "ok") eng::Log::write("register ok");
  // Cleared whatever the code: the waiting actions run after a failed registration too.
  registering_ = false;
  // The queue is moved out before it runs, because an action may call afterAccount or
  // registerAccount again and must not change the list being walked.
  auto waiting = std::move(afterAccount_);
  afterAccount_.clear();
  for (auto& go : waiting)
    if (go) go();
}

void GameAPI::afterAccount(std::function<void()> go) {
  if (registering_)
    afterAccount_.push_back(std::move(go));
  else if (go)
    go();
}

void GameAPI::onLogin(const std::string& rcode, const std::string& urlToUpdate) {
  if (LoginResult) LoginResult(rcode, urlToUpdate);
}

void GameAPI::registerBattleResult(int _songId, int _difficulty, int _playerPrecision, int _luckyCharmId,
                                   const std::vector<int>& _playerPts, int _totalPts, bool _win,
                                   const std::string& _battleIdOpponent, int _gameVersion) {
  std::string pts;
  for (size_t i = 0; i < _playerPts.size(); ++i) pts += (i ? "|" : "") + std::to_string(_playerPts[i]);
  int round = RemoteAPI::tournamentRound();
  // The flag is derived from the round: round 3 is sent as 1 and 3, round 0 as 0 and 0.
  int tour = round > 0 ? 1 : 0;
  Remote->registerBattleResult(_songId, _difficulty, _playerPrecision, _luckyCharmId,
                               joined(Data->CurrentlyOnBand.data(), Data->CurrentlyOnBand.size()),
                               joined(Data->CurrentlyEquiped.data(), Data->CurrentlyEquiped.size()), pts, _totalPts,
                               _win ? 1 : 0, tour, round, _battleIdOpponent, _gameVersion);
}

void GameAPI::getBattle(const MusicData& _song, RemoteAPI::wwwCallback callbackOk,
                        RemoteAPI::apiCallback callbackError) {
  Remote->getBattle(_song, std::move(callbackOk), std::move(callbackError));
}
