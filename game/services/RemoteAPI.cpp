/*
 * Exchanges the player's account with the web service and keeps changes the service has not yet
 * taken. Login and recovery replies are read whole or not at all, with parts marked unsent in the
 * local store merged in first; those parts are then sent again. Saves of a part pass through
 * mirror, which keeps one request per part under way and queues the rest by account. Callbacks
 * that need this object hold it weakly, so a reply that comes after its end is dropped. Data must
 * be set before requests are made.
 */
#include "services/RemoteAPI.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace {
using eng::Log;
const std::string kSep28 = "----------------------------";
const std::string kSep24 = "------------------------";
const std::string kDash21 = " --------------------- ";

// The common error line of the usage reports.
std::string errLine(const std::string& handler, const std::string& msg) {
  return kSep28 + handler + " " + kSep24 + " errmsg " + msg;
}

// Level, bonus and contract of every instrument and member row: a profile read that is refused half-way puts
// them back, so a bad reply changes nothing at all.
class RowSnapshot {
 public:
  // Each entry pairs the shared row with a full copy of its values. The shared pointer keeps the
  // row alive until the snapshot goes, and empty rows are skipped.
  RowSnapshot() {
    for (int type = 1; type <= 3; ++type)
      for (const auto& row : GameEquipment::getAllEquipByType(type))
        if (row) equipment_.push_back({row, *row});
    for (const auto& row : GameBandMembers::Members)
      if (row) members_.push_back({row, *row});
  }
  // Nothing restores by itself: a reader calls this on its failure paths, and on success simply
  // lets the snapshot go. The rows are written in place, so whoever else holds them sees the old
  // values again.
  void restore() {
    for (auto& [row, saved] : equipment_) {
      row->Level = saved.Level;
      row->Bonus = saved.Bonus;
      row->CurContract = saved.CurContract;
    }
    for (auto& [row, saved] : members_) {
      row->Level = saved.Level;
      row->Bonus = saved.Bonus;
      row->CurContract = saved.CurContract;
    }
  }

 private:
  std::vector<std::pair<std::shared_ptr<EquipmentData>, EquipmentData>> equipment_;
  std::vector<std::pair<std::shared_ptr<BandMemberData>, BandMemberData>> members_;
};
}  // namespace

std::shared_ptr<RemoteAPI> RemoteAPI::create(std::shared_ptr<PlayerData> data) {
  std::shared_ptr<RemoteAPI> r(new RemoteAPI());
  r->startTimers();
  r->Data = std::move(data);
  r->AppUrl = DefaultAppUrl;
  // Version is compared as a float with the latest and required versions of the login reply,
  // GameVersion as a whole number with the one the account holds. The two are set separately and
  // have to be changed together, as 1.22 and 122 are here.
  r->Version = 1.22f;
  r->GameVersion = 122;
  r->Platform = "android";
  r->FIUnid = "";
  return r;
}

// A null result means that neither callback will be called. The caller has to test for it and,
// where somebody waits for an outcome, answer on its own.
std::shared_ptr<wwwRequest> RemoteAPI::accountRequest(const std::string& path, wwwCallback ok, errCallback err) {
  if (!Data || Data->Unid.empty()) {
    // No account (a failed creation, or none made yet): nothing is posted under an empty id.
    Log::write(path + " not sent: no account");
    return nullptr;
  }
  auto req = request(path, std::move(ok), std::move(err));
  req->addFieldChk("unid", Data->Unid);
  return req;
}

// ---------------------------------------------------------------- login, connection, account creation

void RemoteAPI::login(apiCallback callback) {
  cbLogin = std::move(callback);
  // The lambdas take a weak pointer made from this one, so a pending request does not keep the API
  // alive, and a reply that finds it gone ends without calling the callback.
  auto self = shared_from_this();
  auto req = request(
      "login/",
      [w = std::weak_ptr<RemoteAPI>(self)](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        self->okLogin(*reply);
      },
      [w = std::weak_ptr<RemoteAPI>(self)](const std::string& c, const std::string& m) {
        auto self = w.lock();
        if (!self) return;
        self->errLogin(c, m);
      });
  req->addFieldChk("unid", Data->Unid);
  req->addFieldChk("platform", Platform);
  req->run();
}

bool RemoteAPI::readAccount(const std::vector<std::string>& reply, size_t first, Onto onto) {
  return readAccountInto(reply, first, onto, true);
}

// The account takes sixteen fields from `first` on: title at +0, cash at +1, fame at +2, and so on
// to the e-mail at +15. A login reply has it at 6 to 21, followed by the account's version at 22;
// a recovery reply has it at 7 to 22, after the id at 6. With take false the reply is only tried.
bool RemoteAPI::readAccountInto(const std::vector<std::string>& reply, size_t first, Onto onto, bool take) {
  if (reply.size() < first + 16) return false;
  // The plain numbers are read before the snapshot is made and before any row changes, so this
  // early return has nothing to put back.
  auto cash = eng::num::parseInt(reply[first + 1]);
  auto fame = eng::num::parseInt(reply[first + 2]);
  auto won = eng::num::parseInt(reply[first + 10]);
  auto points = eng::num::parseInt(reply[first + 14]);
  if (!cash || !fame || !won || !points) return false;
  // Read into a copy; the rows the readers touch are put back if any part is refused.
  RowSnapshot rows;
  PlayerData next = *Data;
  // The reset has to follow the snapshot, because it changes the shared rows and not only the
  // copy. It clears what the previous band owned, which the readers below would otherwise build
  // upon.
  if (onto == Onto::NewDevice) {
    next.resetAccountProgress();
    GameEquipment::resetLevelsAndContracts();
    GameBandMembers::resetLevelsAndContracts();
  }
  next.BandTitle = reply[first];
  next.Cash = *cash;
  next.FameLevel = *fame;
  // The chain stops at the first part that does not read, when earlier parts may already have
  // written to the shared rows. Dropping `next` would not undo those.
  bool ok = next.parseGuitars(reply[first + 3]) && next.parseBasses(reply[first + 4]) &&
            next.parseDrums(reply[first + 5]) && next.parseBandMembers(reply[first + 6]) &&
            next.parseLuckyCharms(reply[first + 7]) && next.parseQuests(reply[first + 8]) &&
            next.parseDateLastGift(reply[first + 9]) && next.parseNbWonTour(reply[first + 11]) &&
            next.parseNbWinBattlesOnMode(reply[first + 12]) && next.parsePrecision(reply[first + 13]);
  // A trial run puts the rows back even when everything read well, and then returns true; the
  // profile itself has not been touched at this point.
  if (!ok || !take) {
    rows.restore();
    return ok;
  }
  next.NbWonBattles = *won;
  next.TotalPoints = *points;
  next.Email = reply[first + 15];
  *Data = std::move(next);
  return true;
}

// Reads the account with this device's unsent parts laid over it, or the plain account when the
// merged one is refused. `kept` returns the parts that still have to be sent; it stays empty when
// nothing was marked or the merge was given up. Marks are looked up under `unid`, so those of
// another account play no part.
bool RemoteAPI::readAccountKeepingUnsent(const std::vector<std::string>& reply, size_t first, const std::string& unid,
                                         std::vector<LocalAPI::Resend>& kept, Onto onto) {
  LocalAPI* local = Game::API ? Game::API->Local.get() : nullptr;
  std::vector<Mirrored> marked = local ? local->unsent(unid) : std::vector<Mirrored>{};
  kept.clear();
  if (!marked.empty()) {
    // The merge works on a copy, since the fallback below needs the reply as it came.
    std::vector<std::string> merged = reply;
    std::vector<LocalAPI::Resend> resend = local->mergeUnsent(merged, first, marked);
    if (readAccount(merged, first, onto)) {
      kept = std::move(resend);
      return true;
    }
    Log::write("unsent parts on this device do not read; the account's are taken");
  }
  return readAccount(reply, first, onto);
}

void RemoteAPI::okLogin(const std::vector<std::string>& reply) {
  // The whole reply is checked before the profile changes: a short or malformed one fails the login.
  std::optional<float> latest, required;
  std::optional<int> accountVersion;
  // The last field used is reply[23], hence 24 fields. In a shorter reply the three values stay
  // empty and the login fails below.
  if (reply.size() >= 24) {
    latest = eng::num::parseFloat(reply[2]);
    required = eng::num::parseFloat(reply[3]);
    accountVersion = eng::num::parseInt(reply[22]);
  }
  // What this device changed and the service never took stays, put together with the account's, and is sent.
  std::vector<LocalAPI::Resend> kept;
  // The account is read last because it is the step that changes the profile: with an unreadable
  // version field the chain ends before it.
  if (!latest || !required || !accountVersion || !readAccountKeepingUnsent(reply, 6, Data->Unid, kept)) {
    Log::write("okLogin: malformed reply");
    errLogin("N02", "Invalid server response format");
    return;
  }
  // The device keeps what the account holds now, for the next start without the service.
  if (Game::API && Game::API->Local) Game::API->Local->holdAccount(kept);
  if (*accountVersion != GameVersion) setGameVersion();
  sendAll(kept);
  if (cbLogin) {
    // The required version is tested first, as it outranks the latest. With Version 1.22, a
    // required 1.30 gives "update_required" whatever the latest is; a required 1.10 with a latest
    // of 1.30 gives "update_available", and with a latest of 1.20 "ok". The profile has been taken
    // by now in all three cases.
    if (*required > Version) {
      cbLogin("update_required", reply[23]);
    } else if (*latest > Version) {
      cbLogin("update_available", reply[23]);
    } else {
      cbLogin("ok", "");
    }
  }
}

// The code and message are dropped here: whoever logs in hears the same "error" for a failed call
// and for a malformed reply.
void RemoteAPI::errLogin(const std::string&, const std::string&) {
  if (cbLogin) cbLogin("error", "");
}

void RemoteAPI::setGameVersion() {
  auto req = accountRequest(
      "set_game_version/", [](const std::vector<std::string>*) { Log::write(" okSetGameVersion"); },
      [](const std::string&, const std::string& m) { Log::write(errLine("errSetGameVersion", m)); });
  if (!req) return;
  req->addFieldChk("gameversion", std::to_string(GameVersion));
  req->run();
}

void RemoteAPI::connect(apiCallback callback) {
  // Only whether the service answers counts; the reply's content is not looked at. The lambdas
  // read cbConnect when the reply comes, so a second connect made meanwhile gets both answers.
  cbConnect = std::move(callback);
  auto self = shared_from_this();
  auto req = request(
      "connect/",
      [w = std::weak_ptr<RemoteAPI>(self)](const std::vector<std::string>*) {
        auto self = w.lock();
        if (!self) return;
        if (self->cbConnect) self->cbConnect("ok", "");
      },
      [w = std::weak_ptr<RemoteAPI>(self)](const std::string&, const std::string&) {
        auto self = w.lock();
        if (!self) return;
        if (self->cbConnect) self->cbConnect("error", "");
      });
  req->run();
}

void RemoteAPI::registerAccount(apiCallback callback) {
  cbRegister = std::move(callback);
  auto self = shared_from_this();
  auto req = request(
      "create_account/",
      [w = std::weak_ptr<RemoteAPI>(self)](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        self->okRegister(*reply);
      },
      [w = std::weak_ptr<RemoteAPI>(self)](const std::string& c, const std::string& m) {
        auto self = w.lock();
        if (!self) return;
        self->errRegister(c, m);
      });
  req->addFieldChk("gameversion", std::to_string(GameVersion));
  req->run();
}

void RemoteAPI::okRegister(const std::vector<std::string>& reply) {
  // The new id is at 4 and the band's title at 5. An empty id is refused, since accountRequest and
  // mirror take an empty id to mean that there is no account.
  if (reply.size() < 6 || reply[4].empty()) {
    errRegister("N02", "Invalid server response format");
    return;
  }
  // The id is set before anything else because the steps below work under it: adoptUnsent moves
  // the marks to it, and saveOf stamps it on each save.
  Data->Unid = reply[4];
  Data->BandTitle = reply[5];
  // The device's store holds the new account as the profile shows it, so that a later mark's base is this
  // account's and not what an earlier band left in the store.
  if (Game::API && Game::API->Local) Game::API->Local->holdAccount({});
  Log::write("okRegister Data.BandTitle " + Data->BandTitle);
  // Parts saved while the account was being made belong to it.
  if (Game::API && Game::API->Local) {
    // The marks have to be adopted before they are asked for, as unsent looks them up by account
    // id.
    Game::API->Local->adoptUnsent(Data->Unid);
    sendAll(Game::API->Local->unsent(Data->Unid));
  }
  if (cbRegister) cbRegister("ok", "");
}

void RemoteAPI::errRegister(const std::string& errcode, const std::string& errmsg) {
  Log::write(errLine("errRegister", errmsg));
  if (cbRegister) cbRegister(errcode, errmsg);
}

// ---------------------------------------------------------------- profile mirror

RemoteAPI::Save RemoteAPI::saveOf(Mirrored part) const {
  const MirroredPart& p = mirroredPart(part);
  // The texts and the account's id are copied together at this moment. A save that has to wait
  // therefore still carries its own values and goes to its own account, even if the profile has
  // changed to another by then.
  Save save{{}, Data->Unid, {}};
  for (int i = 0; i < p.textCount; ++i) save.fields.emplace_back(p.texts[i].field, p.texts[i].read(*Data));
  return save;
}

void RemoteAPI::send(Mirrored part) { mirror(part, saveOf(part)); }

// Repeats until no part of the account is marked: ask for the account, merge, send a round, and
// come back here from sendRound. `done` hears true once nothing is left, and false as soon as a
// step fails. An empty id or a missing local store counts as nothing to send.
void RemoteAPI::sendUnsent(std::function<void(bool)> done) {
  LocalAPI* local = Game::API ? Game::API->Local.get() : nullptr;
  const std::string unid = Data->Unid;
  if (!local || unid.empty() || local->unsent(unid).empty()) {
    done(true);
    return;
  }
  // What the account holds now first: the device's change is put together with it before anything is sent.
  std::weak_ptr<RemoteAPI> weak = weak_from_this();
  askAccount(unid, [weak, unid, done](const std::vector<std::string>* account) {
    auto self = weak.lock();
    LocalAPI* local = Game::API ? Game::API->Local.get() : nullptr;
    // The account is null when the call failed or its reply did not read. The id is compared
    // because the profile may have changed to another account while the request was out, and this
    // merge must not be laid over that one.
    if (!self || !account || !local || self->Data->Unid != unid) {
      done(false);
      return;
    }
    // The marks are read afresh, as saves made while the request was out may have added some.
    std::vector<Mirrored> marked = local->unsent(unid);
    std::vector<std::string> merged = *account;
    std::vector<LocalAPI::Resend> resend = local->mergeUnsent(merged, 6, marked);
    std::vector<Mirrored> parts;
    // The merged texts go into the profile before the round is sent, because sendRound takes what
    // it sends from the profile. If they do not read, the profile stays unchanged and its own
    // texts go out for every marked part.
    if (self->readParts(merged, 6, marked)) {
      local->holdMerged(marked, resend);
      for (const auto& r : resend) parts.push_back(r.part);
    } else {
      Log::write("unsent parts of the leaving band do not merge; the device's are sent");
      parts = marked;
    }
    self->sendRound(parts, done);
  });
}

// Sends the parts side by side and counts their answers in a shared Round. With three parts `left`
// goes 3, 2, 1, 0, and the last answer starts the next check of the marks. The first refusal sets
// `over` and reports false; answers that come later find it set and do nothing, so `done` is not
// called twice for a round.
void RemoteAPI::sendRound(const std::vector<Mirrored>& parts, std::function<void(bool)> done) {
  // Each round sends what is marked now; a save made meanwhile is marked too, so the next round sees it.
  if (parts.empty()) {
    // An empty round would have no answer to count down, so the marks are checked again directly.
    sendUnsent(done);
    return;
  }
  struct Round {
    size_t left;
    bool over = false;
  };
  // The full count is in place before the first mirror call, because mirror can answer a listener
  // at once when a save has no account.
  auto round = std::make_shared<Round>(Round{parts.size()});
  std::weak_ptr<RemoteAPI> weak = weak_from_this();
  const std::string unid = Data->Unid;
  for (Mirrored part : parts) {
    Save save = saveOf(part);
    save.heard.push_back([weak, round, unid, done](bool taken) {
      if (round->over) return;
      auto self = weak.lock();
      if (!self || !taken || self->Data->Unid != unid) {
        round->over = true;
        done(false);
        return;
      }
      if (--round->left == 0) {
        round->over = true;
        self->sendUnsent(done);
      }
    });
    mirror(part, std::move(save));
  }
}

// Uses the login call purely as a question: cbLogin is not involved and the profile is not
// changed. `answer` gets null for a failed call, a short or unreadable reply, or when this object
// is gone. Otherwise it gets the reply itself, read-only, and a receiver that wants to merge into
// it makes a copy.
void RemoteAPI::askAccount(const std::string& unid, std::function<void(const std::vector<std::string>*)> answer) {
  std::weak_ptr<RemoteAPI> weak = weak_from_this();
  auto req = request(
      "login/",
      [weak, answer](const std::vector<std::string>* reply) {
        auto self = weak.lock();
        // Only checked, never taken: the profile stays as it is.
        bool reads = self && reply->size() >= 24 && self->readAccountInto(*reply, 6, Onto::Profile, false);
        answer(reads ? reply : nullptr);
      },
      [answer](const std::string&, const std::string&) { answer(nullptr); });
  req->addFieldChk("unid", unid);
  req->addFieldChk("platform", Platform);
  req->run();
}

// Reads only the given parts of an account, all of them or none. They are taken into a copy of the
// profile while a snapshot guards the shared rows, so a part refused after others were read leaves
// no trace.
bool RemoteAPI::readParts(const std::vector<std::string>& account, size_t first, const std::vector<Mirrored>& parts) {
  RowSnapshot rows;
  PlayerData next = *Data;
  for (Mirrored part : parts) {
    const MirroredPart& p = mirroredPart(part);
    PartTexts texts = textsIn(p, account, first);
    // A part whose texts are not found in the account counts as refused.
    bool ok = !texts.empty();
    for (int i = 0; ok && i < p.textCount; ++i) ok = p.texts[i].take(next, texts[static_cast<size_t>(i)]);
    if (!ok) {
      rows.restore();
      return false;
    }
  }
  *Data = std::move(next);
  return true;
}

void RemoteAPI::sendAll(const std::vector<Mirrored>& parts) {
  for (Mirrored part : parts) send(part);
}

// Only the part's name is used here; its texts are read again from the profile. The merged account
// must therefore be in the profile before this is called.
void RemoteAPI::sendAll(const std::vector<LocalAPI::Resend>& parts) {
  for (const auto& r : parts) send(r.part);
}

// Keeps one request per part under way, so an older save cannot overtake a newer one of the same
// part. While it is busy, `waiting` holds at most one save for each account. `mirrored` takes the
// reply and starts the next.
void RemoteAPI::mirror(Mirrored part, Save save) {
  MirrorState& state = mirrors_[static_cast<size_t>(part)];
  const MirroredPart& p = mirroredPart(part);
  if (save.unid.empty()) {
    // No account yet: the part stays marked, and goes with the account once it is made.
    Log::write(std::string(p.path) + " not sent: no account");
    for (auto& h : save.heard) h(false);
    return;
  }
  if (state.busy) {
    // A newer save of an account replaces its waiting one, and is heard for both; another account's waits on.
    auto same =
        std::find_if(state.waiting.begin(), state.waiting.end(), [&](const Save& w) { return w.unid == save.unid; });
    if (same != state.waiting.end()) {
      // The replaced save's listeners are put in front of the new one's, and all of them hear the
      // outcome of the newer request. Nobody who waited for the older save is left without an
      // answer.
      save.heard.insert(save.heard.begin(), same->heard.begin(), same->heard.end());
      *same = std::move(save);
    } else {
      state.waiting.push_back(std::move(save));
    }
    return;
  }
  std::weak_ptr<RemoteAPI> weak = weak_from_this();
  PartTexts texts;
  // These are the values this request carries. They are kept for the reply, since the profile may
  // hold others by the time it comes and the local store has to learn what the account really
  // received.
  for (const auto& field : save.fields) texts.push_back(field.second);
  auto req = request(
      p.path,
      [&p, weak, part, unid = save.unid, texts](const std::vector<std::string>*) {
        Log::write(p.okLog);
        if (auto self = weak.lock()) self->mirrored(part, unid, true, texts);
      },
      [&p, weak, part, unid = save.unid](const std::string& code, const std::string& msg) {
        // The quests' line carries code and message; the others name the handler only.
        Log::write(part == Mirrored::Quests ? std::string(p.errLog) + " errcode " + code + " errmsg " + msg
                                            : std::string(p.errLog));
        if (auto self = weak.lock()) self->mirrored(part, unid, false, {});
      });
  // The state is filled in before the request runs, so an answer is bound to find the part busy
  // and the listeners in place.
  state.busy = true;
  state.heard = std::move(save.heard);
  req->addFieldChk("unid", save.unid);
  for (const auto& [n, v] : save.fields) req->addFieldChk(n, v);
  req->run();
}

// The part is freed and its listeners are moved out first, because the mirror call below sets both
// again for the next save. The listeners are called last: one of them may start another round of
// saves, which then queues behind the request already started here.
void RemoteAPI::mirrored(Mirrored part, const std::string& unid, bool taken, const PartTexts& texts) {
  MirrorState& state = mirrors_[static_cast<size_t>(part)];
  state.busy = false;
  Heard heard = std::move(state.heard);
  state.heard.clear();
  // A newer save of the part under the same account keeps the mark until that one is taken; the account holds
  // this one's texts meanwhile.
  bool newer = std::any_of(state.waiting.begin(), state.waiting.end(), [&](const Save& w) { return w.unid == unid; });
  // A refused save changes no mark, so the part stays unsent and a later login or round can send
  // it again.
  if (taken && Game::API && Game::API->Local) {
    if (newer) {
      // Say save A is answered while B waits under the same account: A's texts become the base for
      // later merges and the mark stays. When B is answered with nothing behind it, the mark goes.
      Game::API->Local->rebase(part, unid, texts);
    } else {
      Game::API->Local->markSent(part, unid);
    }
  }
  // The next save starts whether or not this one was taken, in the order the accounts first
  // queued.
  if (!state.waiting.empty()) {
    Save next = std::move(state.waiting.front());
    state.waiting.erase(state.waiting.begin());
    mirror(part, std::move(next));
  }
  for (auto& h : heard) h(taken);
}

// ---------------------------------------------------------------- band name, e-mail, recovery
//
// The slots keep the latest callback of each call, but every request answers the callback it was made with:
// a reply to an older call never reaches the caller of a newer one, who decides for itself what is stale.

void RemoteAPI::setBandName(const std::string& _bandName, apiCallback callback) {
  cbSetBandName = callback;
  auto self = shared_from_this();
  auto req = accountRequest(
      "set_band_name/",
      [w = std::weak_ptr<RemoteAPI>(self), callback](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        Log::write("okSetBandName ----------------------------");
        // The name is taken from the reply and not from the argument, so the profile shows what
        // the service stored. Without that field nothing is changed.
        if (reply->size() < 2) {
          if (callback) callback("N02", "Invalid server response format");
          return;
        }
        self->Data->BandTitle = (*reply)[1];
        if (Game::API) Game::API->saveProfile();
        Log::write("Data.BandTitle " + self->Data->BandTitle);
        if (callback) callback("ok", "");
      },
      [w = std::weak_ptr<RemoteAPI>(self), callback](const std::string& c, const std::string& m) {
        if (!w.lock()) return;
        if (callback) callback(c, m);
      });
  if (!req) {
    // No request was made, so neither lambda above will run; the caller gets its answer here,
    // before setBandName returns.
    if (callback) callback("N00", "No account");
    return;
  }
  req->addFieldChk("bname", _bandName);
  req->run();
}

namespace {
// A call whose outcome goes to its callback: "ok" with the log line, or the failure unchanged.
WebCallbacks::wwwCallback okTo(std::shared_ptr<RemoteAPI> self, WebCallbacks::apiCallback cb, std::string logLine) {
  // The lambda captures the weak pointer and not `self`, which would keep the API alive for as
  // long as the request. The lock only asks whether the API still exists; if not, the caller hears
  // nothing.
  std::weak_ptr<RemoteAPI> w = self;
  return [w, cb, logLine](const std::vector<std::string>*) {
    if (!w.lock()) return;
    Log::write(logLine);
    if (cb) cb("ok", "");
  };
}
WebCallbacks::errCallback errTo(std::shared_ptr<RemoteAPI> self, WebCallbacks::apiCallback cb) {
  std::weak_ptr<RemoteAPI> w = self;
  return [w, cb](const std::string& c, const std::string& m) {
    if (!w.lock()) return;
    if (cb) cb(c, m);
  };
}
}  // namespace

void RemoteAPI::setEmail(const std::string& _email, apiCallback callback) {
  cbSetEmail = callback;
  auto self = shared_from_this();
  auto req = accountRequest("set_email/", okTo(self, callback, "okSetEmail ----------------------------"),
                            errTo(self, callback));
  if (!req) {
    if (callback) callback("N00", "No account");
    return;
  }
  req->addFieldChk("email", _email);
  req->run();
}

void RemoteAPI::sendCodeByEmail(const std::string& _email, apiCallback callback) {
  cbSendCodeByEmail = callback;
  auto self = shared_from_this();
  // Uses request and not accountRequest, because a device that has no account yet must be able to
  // ask for a code to load one.
  auto req = request("sendcode/", okTo(self, callback, "okSendCodeByEmail ----------------------------"),
                     errTo(self, callback));
  req->addField("email", _email);
  req->run();
}

void RemoteAPI::verifyCodeForEmail(const std::string& _emailcode, const std::string& _email, apiCallback callback) {
  cbVerifyEmailCodeLoadAccount = callback;
  auto self = shared_from_this();
  auto req = request(
      "verify_emailcode/",
      [w = std::weak_ptr<RemoteAPI>(self), callback](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        Log::write("okVerifyEmailCodeLoadAccount ----------------------------");
        const auto& r = *reply;
        // The account fills fields 7 to 22, so 23 are needed, with its id at 6. An empty id is
        // refused before it can replace the one held.
        if (r.size() < 23 || r[6].empty()) {
          if (callback) callback("N02", "Invalid server response format");
          return;
        }
        const std::string& before = self->Data->Unid;
        // Loading the same account again, or loading onto a device that has none, leaves no band
        // behind, so there is nothing to send first.
        if (r[6] == before || before.empty()) {
          self->takeRecovered(r, callback);
          return;
        }
        // What the band this device leaves had not sent reaches its own account before the device holds
        // another: until the service has taken it all, the load does not happen and the device keeps it. A
        // reply that cannot be taken sends nothing.
        if (!self->readAccountInto(r, 7, Onto::NewDevice, false)) {
          if (callback) callback("N02", "Invalid server response format");
          return;
        }
        // `r` refers to the request's reply, but the capture copies the whole vector. The load can
        // therefore go on after this callback has returned and several more requests have been
        // answered.
        self->sendUnsent([w, r, callback](bool taken) {
          auto self = w.lock();
          if (!self) return;
          if (!taken) {
            Log::write("verify_emailcode/: the left account's unsent parts were not taken; not loaded");
            if (callback) callback("N00", "Unsent progress not taken");
            return;
          }
          self->takeRecovered(r, callback);
        });
      },
      errTo(self, callback));
  req->addFieldChk("email", _email);
  req->addFieldChk("emailcode", _emailcode);
  req->run();
}

void RemoteAPI::takeRecovered(const std::vector<std::string>& r, const apiCallback& callback) {
  // Nothing is taken unless the whole account reads, onto a new device's defaults. Only that account's own
  // unsent parts stay: another account's never reach it.
  std::vector<LocalAPI::Resend> kept;
  // The id is copied before it is overwritten below, since the local store needs to know which
  // account was left.
  const std::string before = Data->Unid;
  if (!readAccountKeepingUnsent(r, 7, r[6], kept, Onto::NewDevice)) {
    if (callback) callback("N02", "Invalid server response format");
    return;
  }
  // The id changes only after the account has been read, and before the kept parts are sent,
  // because saveOf takes it from the profile. In the other order they would go to the account just
  // left.
  Data->Unid = r[6];
  Data->ShowedWelcome = 1;
  Data->ShowedTutorial = 1;
  // The device holds the loaded account: its progress in the local store, the left account's marks gone.
  if (Game::API && Game::API->Local) Game::API->Local->takeAccount(before, kept);
  sendAll(kept);
  if (callback) callback("ok", "");
}

void RemoteAPI::verifyCodeChangeEmail(const std::string& _emailcode, const std::string& _email, apiCallback callback) {
  cbVerifyEmailCodeChangeEmail = callback;
  auto self = shared_from_this();
  // Works for the account already held: the reply is only logged and passed on as an outcome, and
  // unlike verifyCodeForEmail no profile is loaded.
  auto req = accountRequest("verify_emailcode_saveEmail/",
                            okTo(self, callback, "okVerifyEmailCodeSaveEmail ----------------------------"),
                            errTo(self, callback));
  if (!req) {
    if (callback) callback("N00", "No account");
    return;
  }
  req->addFieldChk("email", _email);
  req->addFieldChk("emailcode", _emailcode);
  req->run();
}

// ---------------------------------------------------------------- hall of fame

namespace {
// A hall-of-fame query: its own callback hears the reply, or nothing when the call failed.
std::pair<WebCallbacks::wwwCallback, WebCallbacks::errCallback> rankingReplies(std::shared_ptr<RemoteAPI> self,
                                                                               WebCallbacks::wwwCallback cb,
                                                                               std::string okLog, std::string errLog) {
  // The pair shares one callback, and null is its only sign of failure: the error's code and
  // message do not reach the caller.
  std::weak_ptr<RemoteAPI> w = self;
  return {[w, cb, okLog](const std::vector<std::string>* reply) {
            if (!w.lock()) return;
            Log::write(okLog);
            if (cb) cb(reply);
          },
          [w, cb, errLog](const std::string&, const std::string&) {
            if (!w.lock()) return;
            Log::write(errLog);
            if (cb) cb(nullptr);
          }};
}
}  // namespace

void RemoteAPI::getTopPlayers(wwwCallback _cbGetTopPlayers) {
  cbGetTopPlayers = _cbGetTopPlayers;
  auto [ok, err] = rankingReplies(shared_from_this(), _cbGetTopPlayers, "okGetTopPLayers", "errGetTopPlayers");
  auto req = accountRequest("get_top_players/", ok, err);
  if (!req) {
    // Without an account the caller gets the same null as for a failed call, but already before
    // this method returns.
    if (_cbGetTopPlayers) _cbGetTopPlayers(nullptr);
    return;
  }
  req->run();
}

void RemoteAPI::getPlayerRanking(wwwCallback _cbGetPlayerRanking) {
  cbGetPlayerRanking = _cbGetPlayerRanking;
  auto [ok, err] = rankingReplies(shared_from_this(), _cbGetPlayerRanking, "okGetPLayerRanking", "errGetPlayerRanking");
  auto req = accountRequest("get_player_ranking/", ok, err);
  if (!req) {
    if (_cbGetPlayerRanking) _cbGetPlayerRanking(nullptr);
    return;
  }
  req->run();
}

// ---------------------------------------------------------------- recorded duels

void RemoteAPI::registerBattleResult(int _songId, int _difficulty, int _playerPrecision, int _luckyCharmId,
                                     const std::string& bandMembersString, const std::string& equipmentString,
                                     const std::string& playerPtsString, int _totalPts, int _win, int _tour,
                                     int _tourRound, const std::string& _battleIdOpponent, int _gameVersion) {
  // The arguments are logged before the account is checked, so the log shows a duel's result even
  // when it is not posted.
  Log::write("registerBattleResult ---------------------");
  const std::pair<const char*, std::string> args[] = {{"_songId", std::to_string(_songId)},
                                                      {"_difficulty", std::to_string(_difficulty)},
                                                      {"_playerPrecision", std::to_string(_playerPrecision)},
                                                      {"_luckyCharmId", std::to_string(_luckyCharmId)},
                                                      {"bandMembersString", bandMembersString},
                                                      {"equipmentString", equipmentString},
                                                      {"playerPtsString", playerPtsString},
                                                      {"_totalPts", std::to_string(_totalPts)},
                                                      {"_win", std::to_string(_win)},
                                                      {"_tour", std::to_string(_tour)},
                                                      {"_tourRound", std::to_string(_tourRound)},
                                                      {"_gameVersion", std::to_string(_gameVersion)}};
  // The opponent's battle id is not logged.
  for (const auto& [label, value] : args) Log::write(label + kDash21 + value);
  auto req = accountRequest(
      "register_battle/",
      [](const std::vector<std::string>*) { Log::write("okRegisterBattle ----------------------------"); },
      [](const std::string& c, const std::string& m) {
        Log::write("errRegisterBattle ---------------------------- errcode " + c + " errmsg " + m);
      });
  if (!req) return;
  // Fame and band name come from the profile at the time of posting, the rest from the caller. The
  // reply is only logged, and a failed post is not queued again here.
  const std::pair<const char*, std::string> fields[] = {{"fame", std::to_string(Data->FameLevel)},
                                                        {"songid", std::to_string(_songId)},
                                                        {"difficulty", std::to_string(_difficulty)},
                                                        {"precision", std::to_string(_playerPrecision)},
                                                        {"bandName", Data->BandTitle},
                                                        {"luckyCharmId", std::to_string(_luckyCharmId)},
                                                        {"bandMembers", bandMembersString},
                                                        {"equipment", equipmentString},
                                                        {"playerPts", playerPtsString},
                                                        {"totalPoints", std::to_string(_totalPts)},
                                                        {"win", std::to_string(_win)},
                                                        {"tour", std::to_string(_tour)},
                                                        {"tourRound", std::to_string(_tourRound)},
                                                        {"battleIdOpponent", _battleIdOpponent},
                                                        {"version", std::to_string(_gameVersion)}};
  for (const auto& [n, v] : fields) req->addFieldChk(n, v);
  req->run();
}

// Gives the precision getBattle asks for, from the player's own at this difficulty and the current
// streak. Defeats count in steps that do not add up: 5, 7, then 10 from the third on. The victory
// bonuses do add up on easy. An easy precision of 80 gives 80 - 5 - 5 = 70 after one defeat, and
// 80 - 5 + 5 + 2 = 82 after four victories.
int RemoteAPI::matchPrecision(int difficulty) const {
  float tap = difficulty == 1   ? Data->TapPrecision_Easy
              : difficulty == 2 ? Data->TapPrecision_Normal
              : difficulty == 3 ? Data->TapPrecision_Hard
                                : Data->TapPrecision_Extreme;
  int p = eng::num::roundToInt(tap);
  if (difficulty == 1) p -= 5;
  if (Data->ConsecutiveDefeats >= 3) {
    p -= 10;
  } else if (Data->ConsecutiveDefeats == 2) {
    p -= 7;
  } else if (Data->ConsecutiveDefeats == 1) {
    p -= 5;
  }
  if (Data->ConsecutiveVictorys >= 2 && difficulty == 1) p += 5;
  if (Data->ConsecutiveVictorys >= 4) p += 2;
  return p;
}

namespace {
// A recorded run is nine fields joined by ","; the numbers must read. Anything else fails the call.
bool validRecordedRun(const std::vector<std::string>& reply) {
  if (reply.size() < 2) return false;
  std::vector<std::string> f;
  size_t pos = 0;
  const std::string& rec = reply[1];
  // Empty fields are kept, so "a,,b" gives three, and the text after the last comma is always
  // added. A position thus means the same field whether or not others are empty.
  while (true) {
    size_t c = rec.find(',', pos);
    f.push_back(rec.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  // The count is tested first, as the checks after it index up to f[8]; more than nine fields are
  // accepted. A number passes by having been read, not by its value, so "0" is valid.
  return f.size() >= 9 && eng::num::parseInt(f[2]) && eng::num::parseInt(f[4]) && eng::num::parseInt(f[8]) &&
         GameOpponentInfo::splitInts(f[5], 4) && GameOpponentInfo::splitInts(f[6], 3) &&
         GameOpponentInfo::splitInts(f[7], 0);
}
}  // namespace

void RemoteAPI::getBattle(const MusicData& _song, wwwCallback callbackOk, apiCallback callbackError) {
  cbOkGetRegisteredBattle = std::move(callbackOk);
  cbErrGetRegisteredBattle = std::move(callbackError);
  int diff = _song.DifficultyLevel;
  int p = matchPrecision(diff);
  int v = diff == 1   ? _song.version_easy
          : diff == 2 ? _song.version_normal
          : diff == 3 ? _song.version_hard
                      : _song.version_expert;
  // Outside a tournament the round is 0, and the call sends tour 0 with tourRound 1. In round 3 it
  // sends 1 and 3.
  int round = tournamentRound();
  int tour = round > 0 ? 1 : 0;
  int tourRound = round > 0 ? round : 1;
  std::string battles = Data->getLastBattleIds();
  std::string players = Data->getLastPlayerIds();
  // No id is logged: not the account's, nor those of the duels and players left out.
  Log::write("getBattle ---------------------");
  const std::pair<const char*, std::string> fields[] = {{"fame", std::to_string(Data->FameLevel)},
                                                        {"songid", std::to_string(_song.Id)},
                                                        {"difficulty", std::to_string(diff)},
                                                        {"precision", std::to_string(p)},
                                                        {"tour", std::to_string(tour)},
                                                        {"tourRound", std::to_string(tourRound)},
                                                        {"battleIdsExclu", battles},
                                                        {"playerIdsExclu", players},
                                                        {"version", std::to_string(v)}};
  // The names are plain character pointers; making a string_view of them compares their text,
  // where == on the pointers would compare addresses.
  for (const auto& [n, val] : fields)
    if (std::string_view(n) != "battleIdsExclu" && std::string_view(n) != "playerIdsExclu")
      Log::write(n + kDash21 + val);
  for (float tap :
       {Data->TapPrecision_Easy, Data->TapPrecision_Normal, Data->TapPrecision_Hard, Data->TapPrecision_Extreme})
    Log::write(std::to_string(eng::num::roundToInt(tap)));
  auto self = shared_from_this();
  // One handler serves the three ways to fail: an error from the service, a reply that is not a
  // readable run, and no account. It uses the callback stored last, not one of its own.
  auto fail = [w = std::weak_ptr<RemoteAPI>(self)](const std::string& c, const std::string& m) {
    auto self = w.lock();
    if (!self) return;
    if (self->cbErrGetRegisteredBattle) self->cbErrGetRegisteredBattle(c, m);
    Log::write("errGetBattle ---------------------------- errcode " + c + " errmsg " + m);
  };
  auto req = accountRequest(
      "get_battle/",
      [w = std::weak_ptr<RemoteAPI>(self), fail](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        // The run is checked before it is handed on, so the receiver can count on nine fields with
        // readable numbers.
        if (!validRecordedRun(*reply)) {
          fail("N02", "Invalid server response format");
          return;
        }
        if (self->cbOkGetRegisteredBattle) self->cbOkGetRegisteredBattle(reply);
      },
      fail);
  if (!req) {
    fail("N00", "No account");
    return;
  }
  for (const auto& [n, val] : fields) req->addFieldChk(n, val);
  req->run();
}

// ---------------------------------------------------------------- usage reports

void RemoteAPI::report(const std::string& path, const std::string& field, const std::string& value,
                       const std::string& okLog, const std::string& errName, bool withUnid) {
  // The log texts are captured by copy, because the reply comes after the arguments of this call
  // are gone.
  auto ok = [okLog](const std::vector<std::string>*) { Log::write(okLog); };
  auto err = [errName](const std::string&, const std::string& m) { Log::write(errLine(errName, m)); };
  std::shared_ptr<wwwRequest> req = withUnid ? accountRequest(path, ok, err) : request(path, ok, err);
  if (!req) return;
  // An empty field name means that the report has no value of its own.
  if (!field.empty()) req->addFieldChk(field, value);
  req->run();
}

void RemoteAPI::firstInstallLaunch() {
  auto self = shared_from_this();
  auto req = request(
      "set_first_install_launch/",
      [w = std::weak_ptr<RemoteAPI>(self)](const std::vector<std::string>* reply) {
        auto self = w.lock();
        if (!self) return;
        // A reply without an id leaves FIUnid empty, and the song stage and battle reports then
        // take the run for one that is not a first install.
        std::string id = reply->size() > 1 ? (*reply)[1] : "";
        Log::write(" okFirstInstallLaunch");  // the install id is not logged
        self->FIUnid = id;
      },
      [](const std::string&, const std::string& m) { Log::write(errLine("errFILaunch", m)); });
  req->run();
}

void RemoteAPI::firstInstallNew() {
  auto req = request(
      "set_first_install_new/", [](const std::vector<std::string>*) { Log::write(" okFINew  "); },
      [](const std::string&, const std::string& m) { Log::write(errLine("errFINew", m)); });
  // The id comes from the reply to firstInstallLaunch, so that call has to be answered first for
  // this report to carry it.
  req->addFieldChk("fiunid", FIUnid);
  req->addFieldChk("bname", Data->BandTitle);
  req->run();
}

void RemoteAPI::firstInstallScreenX(int screenNb) {
  auto req = request(
      "set_first_install_screen_x/",
      [](const std::vector<std::string>* reply) {
        Log::write(" okFIScreenX  screenNb " + (reply->size() > 1 ? (*reply)[1] : std::string()));
      },
      [](const std::string&, const std::string& m) { Log::write(errLine("errFIScreenX", m)); });
  req->addFieldChk("fiunid", FIUnid);
  req->addFieldChk("screen", std::to_string(screenNb));
  req->run();
}

void RemoteAPI::firstInstallSongStage(int stage) {
  // The id doubles as the sign of a first install still being followed; without it the report is
  // skipped and only logged.
  if (FIUnid.empty()) {
    Log::write("firstInstallSongStage not first install playing");
    return;
  }
  auto req = request(
      "set_first_install_song_stage/",
      [](const std::vector<std::string>* reply) {
        Log::write(" okFISongStage  stage " + (reply->size() > 1 ? (*reply)[1] : std::string()));
      },
      [](const std::string&, const std::string& m) { Log::write(errLine("errFISongStage", m)); });
  req->addFieldChk("fiunid", FIUnid);
  req->addFieldChk("stage", std::to_string(stage));
  req->run();
}

void RemoteAPI::firstInstallBattleOver(bool win) {
  if (FIUnid.empty()) {
    Log::write("firstInstallBattleOver not first install playing");
    return;
  }
  auto req = request(
      "set_first_install_battle_over/", [](const std::vector<std::string>*) { Log::write(" okFIBattleOver"); },
      [](const std::string&, const std::string& m) { Log::write(errLine("errFIBattleOver", m)); });
  req->addFieldChk("fiunid", FIUnid);
  req->addFieldChk("win", win ? "1" : "0");
  req->run();
  // Ends the following of the first install: with the id gone, later song stage and battle reports
  // return at their first check. It is cleared only after the report that needs it has been put
  // together and run.
  FIUnid = "";
}

void RemoteAPI::increaseVisits() { report("increase_visits/", "", "", " okIncreaseVisits ", "errIncreaseVisits"); }
void RemoteAPI::increaseBattlesPlayed() { report("increase_visits/", "", "", " okBattlesPlayed ", "errBattlesPlayed"); }
void RemoteAPI::setRatedGame() { report("set_rated_game/", "", "", " okRatedGame", "errRatedGame"); }
void RemoteAPI::increaseOfferRefused() {
  report("set_total_offers_refused/", "", "", " okOfferRefused", "errOfferRefused");
}
void RemoteAPI::increaseOfferAccepted() {
  report("set_total_offers_accepted/", "", "", " okOfferAccepted", "errOfferAccepted");
}
void RemoteAPI::increaseAdSuccess() { report("set_total_adsuccess/", "", "", " okAdSuccess", "errAdError"); }
void RemoteAPI::increaseAdFailure() { report("set_total_adfailure/", "", "", " okAdFailure", "errAdFailure"); }

int RemoteAPI::tournamentRound() {
  ::Tournament* tour = ui::Main ? ui::Main->runningTournament() : nullptr;
  // 0 stands for no running tournament, also when there is no main object yet; getBattle depends
  // on that value to tell the two kinds of duel apart.
  return tour ? tour->CurrentStep : 0;
}
