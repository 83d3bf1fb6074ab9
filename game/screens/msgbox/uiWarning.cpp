/*
 * Turns the store's report on its file into a title and a text, and shows them in a box. say is
 * static and builds the whole message without a box; activate then gives the box, init writes the
 * message into it and pops it in, and Close destroys it.
 */
#include "screens/msgbox/uiWarning.h"

#include <filesystem>
#include <iterator>

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

using eng::PrefsFault;

namespace {
// By fault, as it ends a sentence about the file.
const char* const kWhy[] = {
    "",                                 // None
    "a folder stands in its place",     // NotAFile
    "it is not a database file",        // NotADatabase
    "part of it is broken",             // Malformed
    "its table is not the game's",      // OtherShape
    "the disk or folder is read-only",  // ReadOnly
    "the disk is full",                 // Full
    "the disk reported an error",       // IoError
    "another program holds it",         // Locked
    "it cannot be opened",              // CannotOpen
};
// Checks the count only: ten texts, with CannotOpen as fault 9. The order must be kept by hand,
// since why() uses the fault's number as the index, and CannotOpen must stay the last fault.
static_assert(std::size(kWhy) == static_cast<size_t>(PrefsFault::CannotOpen) + 1, "a text for every fault");
std::string why(PrefsFault f) { return kWhy[static_cast<int>(f)]; }
std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Pieces of sentences that carry their own commas and spaces: file + kWhere + "was damaged" needs
// no space added, while kNotSaved starts with one.
constexpr const char* kWhere = ", where this device keeps your game, ";
constexpr const char* kNotSaved = " progress cannot be saved on this device";
constexpr const char* kRetried = " The game tries again at every save; what is not saved is lost when you quit.";
constexpr const char* kBandKept = " Your band comes back from the RiffDuel servers.";
constexpr const char* kBandByEmail = " To bring your band back, load it by its e-mail address.";
}  // namespace

// The cases run from the narrowest to the last resort, so their order matters: a save that failed,
// damage with the file set aside, damage with the file left in place, a file that was not read,
// and at the end one that was read but cannot be written.
uiWarning::Message uiWarning::say(const eng::PrefsReport& r, When _when, bool _bandKept) {
  const std::string file = nameOf(eng::Prefs::path());
  const std::string band = _bandKept ? kBandKept : kBandByEmail;
  if (_when == AtSave)
    return {"Progress cannot be saved", "Your" + std::string(kNotSaved) + ": " + file + " cannot be written, as " +
                                            why(r.unusable) + "." + kRetried};
  if (r.damage != PrefsFault::None && !r.setAside.empty()) {
    std::string text =
        file + kWhere + "was damaged: " + why(r.damage) + ". It was kept as " + nameOf(r.setAside) +
        (r.kept ? ", and what could still be read of it was saved afresh." : ", and the game starts afresh.");
    // Here damage is why the old file was set aside, and unusable is why saving still fails after
    // that; both can be set at once.
    if (r.unusable != PrefsFault::None) text += " But" + std::string(kNotSaved) + ": " + why(r.unusable) + ".";
    return {"Saved game damaged", text + band};
  }
  if (r.damage != PrefsFault::None)
    return {"Saved game damaged", file + kWhere + "is damaged: " + why(r.damage) + ". It could not be moved aside (" +
                                      why(r.unusable) + "), so it is left as it is and" + kNotSaved + "." + band};
  if (!r.read)
    return {"Saved game unreadable", file + kWhere + "cannot be read: " + why(r.unusable) +
                                         ". It is left as it is, and" + kNotSaved + " until the game starts again." +
                                         band};
  return {"Progress cannot be saved", file + kWhere + "cannot be written: " + why(r.unusable) + "." + kRetried};
}

// Hides the base's static activate, so only a call through uiWarning removes the box already
// standing before asking for another.
eng::Ref<uiWarning> uiWarning::activate() {
  if (Instance) eng::destroy(&Instance->gameObject());
  return uiPanel::activate();
}

void uiWarning::init(const Message& _message) {
  txtTitle = getText("txtTitle");
  txtWhy = getText("txtWhy");
  if (txtTitle) txtTitle->text = _message.title;
  if (txtWhy) txtWhy->text = _message.text;
  popIn();
}

void uiWarning::btnClose() {
  gui::click();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiWarning> reg("uiWarning", [](eng::Class<uiWarning>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiWarning::btnClose);
});
}  // namespace
