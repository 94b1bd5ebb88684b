// The effect sounds of display objects on whatever channel is free (hub `ST`).
#pragma once
#include <memory>

#include "kelpmorBase/services/Services.h"
#include "platform/Display.h"
#include "platform/audio/Audio.h"

namespace fablorin::sounds_target {

// The start-up module: its prepare installs hub.services.ST.
std::shared_ptr<services::HubModule> module();

}  // namespace fablorin::sounds_target

namespace fablorin {

// An object's effect sound, played through hub.services.ST.
struct ObjectSound final : engine::NodeExtension {
    std::string haveSound_name;               // file name without folder and ending
    std::string haveSound_path;               // between "effect/" and the name
    std::string haveSound_style = ".mp3";     // the ending
    std::string haveSound_way = "loadSound";  // or "loadStream"
    float haveSound_volume = 1;
    engine::SoundId haveSound;  // the ready or playing sound; empty otherwise
    int haveSound_channel = 0;  // the channel taken last, kept after the sound ends
};

}  // namespace fablorin
