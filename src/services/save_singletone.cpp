// The save records. The platform's key-value store keeps each record as a small map of fields; the two
// records here are written together, "Option" then "Level", on every change, and read only on creation.
// Only the key "Option" tells whether anything was saved: a stored "Level" without an "Option" is not read.
#include "services/save_singletone.h"

#include "platform/store.h"

namespace fc {

namespace {
engine::StoreRecord ToRecord(const SaveSingleTone::Options& o) {
    return {{"sfx", o.sfx}, {"vibration", o.vibration}};
}
engine::StoreRecord ToRecord(const SaveSingleTone::LevelSavings& l) {
    return {{"CurrentLevel", static_cast<std::int64_t>(l.CurrentLevel)}};
}
bool BoolField(const engine::StoreRecord& r, const char* name, bool fallback) {
    auto it = r.find(name);
    if (it == r.end()) return fallback;
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return fallback;
}
int IntField(const engine::StoreRecord& r, const char* name, int fallback) {
    auto it = r.find(name);
    if (it == r.end()) return fallback;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&it->second)) return static_cast<int>(*i);
    return fallback;
}
}  // namespace

void SaveSingleTone::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        engine::Destroy(gameObject());
    }
    gameObject().DontDestroyOnLoad();
    Load();
}

void SaveSingleTone::CurrentOption(Options value) {
    _currentOption = value;
    Save();
}

void SaveSingleTone::Level(LevelSavings value) {
    _level = value;
    Save();
}

void SaveSingleTone::Save() {
    engine::KeyValueStore* store = engine::Current().SaveStore();
    if (!store) return;
    store->Save("Option", ToRecord(_currentOption));
    store->Save("Level", ToRecord(_level));
    if (engine::TraceOn())
        engine::Emit("save", {{"sfx", _currentOption.sfx},
                              {"vibration", _currentOption.vibration},
                              {"level", _level.CurrentLevel}});
}

void SaveSingleTone::Load() {
    engine::KeyValueStore* store = engine::Current().SaveStore();
    if (store && store->HasKey("Option")) {
        const engine::StoreRecord o = store->Load("Option", ToRecord(_currentOption));
        _currentOption = Options(BoolField(o, "sfx", _currentOption.sfx),
                                 BoolField(o, "vibration", _currentOption.vibration));
        const engine::StoreRecord l = store->Load("Level", ToRecord(_level));
        _level = LevelSavings(IntField(l, "CurrentLevel", _level.CurrentLevel));
    } else {
        _currentOption = Options(true, true);
        _level.CurrentLevel = 0;
    }
    engine::Log(std::string("<color=teal>QvTr CurrentOption") +
                (_currentOption.vibration ? "True" : "False") + " </color>-");
}

}  // namespace fc
