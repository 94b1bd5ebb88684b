#include "appScenes.h"

#include "board.h"
#include "kelpmorBase/activities/physicsScene.h"
#include "kelpmorBase/activities/shadowQuiz.h"
#include "tapesScene.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/text/insertText.h"
#include "scenes/PageScene.h"
#include "scenes/namedPages.h"

namespace fablorin {

void registerPageSide(Hub& hub) {
    PageScenes::install(hub);
    installNamedPages(hub);
    registerBoard(hub);
    shadowQuiz::registerScene(hub);
    physicsScene::registerScene(hub);
    registerTapesScene(hub);
    // The page frame and the swipe placeholder; `fileExists` and the book-delete
    // operations are plain functions (bookDelete.h).
    installPageFrame(hub);
    insertText::install(hub);
}

}  // namespace fablorin
