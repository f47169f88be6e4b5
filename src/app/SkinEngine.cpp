// The skin engine over the application's style sheet.
#include "app/SkinEngine.h"

#include <QApplication>

#include "app/SkinFile.h"

namespace velmo::app {

SkinEngine::~SkinEngine() { Detach(); }

bool SkinEngine::Initialise(const Bytes& skinFile) {
    sheet_ = ParseSkinFile(skinFile.view());
    return sheet_.has_value();
}

bool SkinEngine::Attach() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!sheet_ || !app) return false;
    if (!attached_) previous_ = app->styleSheet().toStdString();
    app->setStyleSheet(QString::fromStdString(*sheet_));
    attached_ = true;
    return true;
}

void SkinEngine::Detach() {
    if (!attached_) return;
    attached_ = false;
    // After the application object is gone there is nothing left to restore.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(QString::fromStdString(previous_));
    }
}

}  // namespace velmo::app
