// Qt message box, QDesktopServices, QClipboard and the exit routine.
#include "app/QtDesktop.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QUrl>

#include "app/Lifecycle.h"
#include "base/CodePage.h"

namespace velmo::app {

namespace {

QString ToQt(const Text& text) { return QString::fromStdString(Utf8FromGbk(text.view())); }

// An empty QUrl means refused. The text is trimmed and parsed tolerantly, then needs a host and an
// http or https scheme in any case. An address without a host, such as a file: or script address,
// fails.
QUrl WebUrl(const Text& address) {
    const QUrl url(ToQt(address).trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
    return url;
}

}  // namespace

// Uses the same test as OpenAddress, so the two always agree.
bool IsOpenableAddress(const Text& address) { return !WebUrl(address).isEmpty(); }

void QtDesktop::MessageBox(const Text& text, const Text& caption) {
    QMessageBox box;  // no owner window
    box.setObjectName(QStringLiteral("VelmoMessageBox"));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(ToQt(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQt(text));
    box.setStandardButtons(QMessageBox::Ok);
    // Some styles put a tick on the standard buttons; our message box has
    // a plain OK.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    // Logged before exec, so a test sees the message while the box still blocks.
    LogEvent("message", Utf8FromGbk(caption.view()) + " " + Utf8FromGbk(text.view()));
    // Runs its own event loop until OK is pressed.
    box.exec();
}

void QtDesktop::OpenAddress(const Text& address) {
    const QUrl url = WebUrl(address);
    // Refused addresses are dropped silently.
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

void QtDesktop::SetClipboardText(const Text& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQt(text));
}

void QtDesktop::EndProgram(int exitCode) { ExitRoutine::EndProgram(exitCode); }

}  // namespace velmo::app
