// Where content comes from and what the book deletion is doing.
#pragma once
#include <optional>
#include <string>

#include "platform/Timers.h"

namespace fablorin {

struct ContentState {
    std::string imgDir = "images/";
    std::string projectName = "kelpmor";
    std::string domain;  // the content server's base address, ending in "/"
    std::string dataFrom_split;
    std::string download_qm_r_all_data;
    std::optional<std::string> dataDownloadEach;
    bool download_qm_r_all = false;  // the download scene fetches the whole-content archive
    // The start found content gone under settings that say installed: the whole content is
    // fetched again, and a failure goes on to the home page with what is there
    // (`dataDownloaded` stays 1, so the next start tries again). The download scene, or the
    // installer, takes it as it enters.
    bool refetch = false;

    // Book deletion.
    enum class DeleteStatus { Wait, Ing, Done };
    DeleteStatus delete_status = DeleteStatus::Wait;
    engine::TimerHandle delete_askID, delete_doneID;  // hub timers: a page change leaves them running
};

}  // namespace fablorin
