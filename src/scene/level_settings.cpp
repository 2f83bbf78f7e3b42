#include "scene/level_settings.h"

#include "board/field.h"
#include "board/place_empty_walls.h"
#include "match/game.h"
#include "movers/cube_movement.h"
#include "movers/player_placer.h"

namespace scene {

void LevelSettings::Awake() {
    if (fc::Field::Instance) {
        fc::Field& field = *fc::Field::Instance;
        field.transform().SetPosition(fieldPosition);
        field.GenerateDefault = generateDefault;
        field.generateMatrix = generateMatrix;
        // Timed pickup spawning, for the levels that ask for it: it starts with the level and runs until the
        // board leaves the scene.
        if (bonusSpawning) {
            if (field.bonusSpawnCorotune) field.StopRoutine(field.bonusSpawnCorotune);
            field.bonusSpawnCorotune = field.StartRoutine(field.SpawnBonusRoutine());
        }
    }
    if (fc::Game::Instance) {
        fc::Game& game = *fc::Game::Instance;
        if (game.FillEmpty) {
            game.FillEmpty->FieldBorders = fieldBorders;
            game.FillEmpty->transform().SetPosition(wallsPosition);
        }
        for (auto& [mover, state] : game.players)
            if (mover) mover->cubeSpeed = state == fc::BlockState::Player1Painting ? playerSpeed : botSpeed;
    }
    for (fc::PlayerPlacer* placer : engine::Current().FindObjectsOfType<fc::PlayerPlacer>()) {
        if (placer->PlayerState == fc::BlockState::Player1Painting && hasPlayerStart)
            placer->transform().SetPosition(playerStart);
        if (placer->PlayerState == fc::BlockState::Player2Painting && hasBotStart)
            placer->transform().SetPosition(botStart);
    }
}

}  // namespace scene
