// The main window's widgets, form operations and event wiring.
#include "app/MainWindow.h"

#include <algorithm>
#include <limits>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTreeWidget>

#include "app/SecondaryCommands.h"
#include "app/TransferWindow.h"
#include "app/WindowTexts.h"
#include "base/CodePage.h"
#include "platform/Controls.h"
#include "platform/DefaultPicture.h"
#include "sites/ParseCommand.h"
#include "sites/Sites.h"

namespace velmo::app {

namespace {

// Form texts are GBK. Each text going into a widget passes GBK to UTF-8 to QString, and FromQt
// takes the reverse path back to GBK.
QString ToQt(const Text& text) { return QString::fromStdString(Utf8FromGbk(text.view())); }
Text FromQt(const QString& s) { return GbkFromUtf8(s.toStdString()); }

// Multi-line boxes keep CR LF line breaks in their text, as every text of
// the program writes them; Qt keeps lines apart with LF alone.
QString ToDisplayLines(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Turns every LF back into CR LF. A box set with "a\nb" shows two lines and reads back as
// "a\r\nb", while "a\r\nb" reads back unchanged.
QString FromDisplayLines(QString s) { return s.replace(QChar('\n'), QStringLiteral("\r\n")); }

// The widget's own font is the base. A table entry with a null family keeps that font whole, size
// and weight included; otherwise the family list, pixel height and weight all replace it.
QFont FontOf(const FontChoice& choice, const QFont& base) {
    QFont font = base;
    if (!choice.family) return font;
    // The face the layout was drawn with first; common CJK faces of this
    // platform after it, so the texts render where it is missing.
    font.setFamilies({QString::fromUtf8(choice.family), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(choice.pixelHeight);
    // The table's weights share Qt's 100..900 scale, so 400 gives QFont::Normal and 700
    // QFont::Bold.
    font.setWeight(static_cast<QFont::Weight>(choice.weight));
    return font;
}

void ShowPicture(QLabel* box, const Bytes& image) {
    QPixmap pixmap;
    // Anything that is not a decodable picture leaves the box empty.
    if (!image.empty() && image.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
        pixmap.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<uint>(image.size()));
    }
    // Runs even when nothing was decoded, so each call replaces the earlier picture and a failed
    // one clears the box.
    box->setPixmap(pixmap);
}

// The site list keeps the layout's 147 px, which cuts the longer names and
// their hosts off: its drop-down list opens as wide as its longest item (in
// the font the skin gives it by then), and the box and each item carry their
// full text as a tooltip.
class SiteComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Tooltips go only to the items present now, so this must follow the addItem calls, as
    // CreateControl does. The connection then keeps the box's own tooltip equal to its current
    // text.
    void ShowFullNames() {
        for (int i = 0; i < count(); ++i) setItemData(i, itemText(i), Qt::ToolTipRole);
        setToolTip(currentText());
        connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
    }

    // Measured each time the list opens, so a font the skin set after creation counts. Example:
    // widest item 200 px, focus margin 2 (4*2+8 = 16), frame 1 (2), scroll bar 16 gives a minimum
    // of 234 px. It is only a minimum, so the list never gets narrower than Qt would make it.
    void showPopup() override {
        QAbstractItemView* list = view();
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
        // Room for the item's own margins, the frame and a scroll bar.
        const int margins = 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
        list->setMinimumWidth(widest + margins + 2 * list->frameWidth() +
                              style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
        QComboBox::showPopup();
    }
};

}  // namespace

// The order matters. ConnectEvents looks the widgets up by name, so the controls must exist first.
// The previous pump hook is kept so the destructor can restore it. The transfer host is made last,
// on a fully built window.
MainWindow::MainWindow(Desktop& desktop, ParseHandler parse)
    : desktop_(desktop), parse_(std::move(parse)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    move(kWindowLeft, kWindowTop);
    resize(kWindowWidth, kWindowHeight);
    CreateControls();
    ConnectEvents();
    previousPump_ = SetPumpHook([] { QCoreApplication::processEvents(); });
    transfers_ = std::make_unique<WindowTransferHost>(*this);
}

// Tears down in reverse: the transfer host goes while this window's pump hook is still installed,
// then the earlier hook comes back.
MainWindow::~MainWindow() {
    transfers_.reset();
    SetPumpHook(std::move(previousPump_));
}

// A group box must come before its children in the table. A child whose parent name finds no
// widget is placed on the window itself, and its coordinates then count from the window.
void MainWindow::CreateControls() {
    for (const ControlDef& def : ControlTable()) {
        QWidget* parent = this;
        if (def.parent) {
            if (QWidget* group = ControlWidget(def.parent)) parent = group;
        }
        QWidget* w = CreateControl(def, parent);
        w->setObjectName(QString::fromUtf8(def.name));
        w->setGeometry(def.left, def.top, def.width, def.height);
        // The font is applied after the widget exists, because FontOf starts from the widget's
        // default font.
        w->setFont(FontOf(def.font, w->font()));
        controls_.push_back({&def, w});
    }
}

// The initial text is worked out once for every kind. The list view, combo box and picture box do
// not use it.
QWidget* MainWindow::CreateControl(const ControlDef& def, QWidget* parent) {
    const QString text = ToQt(InitialTextOf(def));
    switch (def.kind) {
        case ControlKind::EditBox: {
            auto* edit = new QLineEdit(parent);
            // Lifts QLineEdit's default limit of 32767 characters, so a long address is not cut
            // when set or typed.
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setText(text);
            return edit;
        }
        case ControlKind::MultiLineEditBox: {
            auto* edit = new QPlainTextEdit(parent);
            edit->setPlainText(ToDisplayLines(text));
            return edit;
        }
        case ControlKind::Button: return new QPushButton(text, parent);
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::TransparentLabel: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);  // page texts land here: never read as markup
            label->setAttribute(Qt::WA_TranslucentBackground);
            label->setAutoFillBackground(false);
            label->setText(text);
            return label;
        }
        case ControlKind::ListView: {
            // The filter goes on the viewport, not on the tree, because the viewport receives the
            // mouse presses that eventFilter handles.
            auto* list = new QTreeWidget(parent);
            list->setColumnCount(3);
            list->setHeaderLabels({QString::fromUtf8(kListColumns[0]), QString::fromUtf8(kListColumns[1]),
                                   QString::fromUtf8(kListColumns[2])});
            list->setRootIsDecorated(false);
            list->setItemsExpandable(false);
            list->setUniformRowHeights(true);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setSelectionBehavior(QAbstractItemView::SelectRows);
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list->viewport()->installEventFilter(this);
            return list;
        }
        case ControlKind::ComboBox: {
            // Items come from SiteItemTexts in order, so currentIndex is the site number that
            // WhichSite and ComboIndex use. Up to kSiteCount items show at once.
            auto* combo = new SiteComboBox(parent);
            combo->setEditable(false);
            for (const Text& item : SiteItemTexts()) combo->addItem(ToQt(item));
            combo->setCurrentIndex(0);
            combo->setMaxVisibleItems(kSiteCount);
            combo->ShowFullNames();
            // The form's stored content text; a drop-down list never shows it.
            combo->setProperty("contentText", ToQt(SiteListContentText()));
            return combo;
        }
        case ControlKind::PictureBox: {
            auto* box = new QLabel(parent);
            box->setScaledContents(true);
            ShowPicture(box, DefaultPicture());
            return box;
        }
    }
    // Only reached for a kind outside the enum: a plain widget, so every table entry still gets a
    // widget.
    return new QWidget(parent);
}

// A button name missing from the table gives a null sender, and that click stays unconnected.
void MainWindow::ConnectEvents() {
    auto button = [this](const char* name) { return qobject_cast<QPushButton*>(ControlWidget(name)); };
    connect(button(controls::ParseButton), &QPushButton::clicked, this, [this] {
        // parse_ may be empty; closed_ drops parse clicks that arrive after the window closed.
        if (parse_ && !closed_) parse_(*this, desktop_);
    });
    connect(button(controls::PlayButton), &QPushButton::clicked, this, [this] { PlayCommand(*this); });
    connect(button(controls::SecondParseButton), &QPushButton::clicked, this, [this] { SecondParseCommand(*this); });
    connect(button(controls::CopyButton), &QPushButton::clicked, this, [this] { CopyAddressCommand(*this, desktop_); });
    connect(button(controls::OpenButton), &QPushButton::clicked, this, [this] { OpenAddressCommand(*this, desktop_); });
    // An address typed or pasted into 编辑框1 picks its site in 组合框1; a
    // text the program sets itself does not (textEdited), and nothing
    // switches while a parse runs.
    auto* address = qobject_cast<QLineEdit*>(ControlWidget(controls::Address));
    auto* siteList = qobject_cast<QComboBox*>(ControlWidget(controls::SiteList));
    if (address && siteList) {
        // Example: editing the address to one that WhichSite maps to 2 while 0 is selected
        // switches the list to 2. A result of -1 (no known site) or the current index leaves it
        // alone.
        connect(address, &QLineEdit::textEdited, this, [siteList](const QString& text) {
            if (ParseRunDepth() > 0) return;
            // The typed text goes to WhichSite as UTF-8 directly, without the GBK conversion used
            // by the form operations.
            const int site = sites::WhichSite(text.toUtf8().toStdString());
            if (site >= 0 && site != siteList->currentIndex()) siteList->setCurrentIndex(site);
        });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Set before the base handler runs, so any handler that runs afterwards already sees the
    // window as closed.
    closed_ = true;
    QWidget::closeEvent(event);
}

// Only the list's viewport is handled; every other event passes to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* list = List();
    if (list && watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on the empty part of the list leaves no item selected
            // (Qt would keep the last one).
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press on an item falls through to Qt's own selection.
            if (!list->indexAt(mouse->position().toPoint()).isValid()) {
                list->clearSelection();
                list->setCurrentItem(nullptr);
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The whole list reacts, empty part included; the command itself
            // checks whether an item is current.
            ListPickCommand(*this);
            // Returning true stops Qt's own double-click handling. A double-click on the empty
            // part follows a press that already cleared the selection, so the command finds index
            // -1 and does nothing. On a row it copies column 0 into the second input.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A linear search in table order with an exact byte comparison of the UTF-8 names. With duplicate
// names the first wins; an unknown name gives null.
const MainWindow::Control* MainWindow::Find(std::string_view name) const {
    for (const Control& c : controls_) {
        if (name == c.def->name) return &c;
    }
    return nullptr;
}

QWidget* MainWindow::ControlWidget(std::string_view name) const {
    const Control* c = Find(name);
    return c ? c->widget : nullptr;
}

// Null when the table has no list, or when that name is not a QTreeWidget.
QTreeWidget* MainWindow::List() const { return qobject_cast<QTreeWidget*>(ControlWidget(controls::List)); }

// The static_casts hold because each widget was made by CreateControl from the same def.kind. The
// combo box gives the shown item text, not its stored contentText. An unknown name, the list and
// the picture give an empty Text.
Text MainWindow::GetText(std::string_view control) {
    const Control* c = Find(control);
    if (!c) return Text();
    QWidget* w = c->widget;
    switch (c->def->kind) {
        case ControlKind::EditBox: return FromQt(static_cast<QLineEdit*>(w)->text());
        case ControlKind::MultiLineEditBox:
            return FromQt(FromDisplayLines(static_cast<QPlainTextEdit*>(w)->toPlainText()));
        case ControlKind::TransparentLabel: return FromQt(static_cast<QLabel*>(w)->text());
        case ControlKind::Button: return FromQt(static_cast<QPushButton*>(w)->text());
        case ControlKind::GroupBox: return FromQt(static_cast<QGroupBox*>(w)->title());
        case ControlKind::ComboBox: return FromQt(static_cast<QComboBox*>(w)->currentText());
        case ControlKind::ListView:
        case ControlKind::PictureBox: break;
    }
    return Text();
}

// Unknown names are ignored without notice.
void MainWindow::SetText(std::string_view control, const Text& text) {
    const Control* c = Find(control);
    if (!c) return;
    QWidget* w = c->widget;
    const QString s = ToQt(text);
    switch (c->def->kind) {
        case ControlKind::EditBox: static_cast<QLineEdit*>(w)->setText(s); break;
        case ControlKind::MultiLineEditBox: static_cast<QPlainTextEdit*>(w)->setPlainText(ToDisplayLines(s)); break;
        case ControlKind::TransparentLabel: static_cast<QLabel*>(w)->setText(s); break;
        case ControlKind::Button: static_cast<QPushButton*>(w)->setText(s); break;
        case ControlKind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(s); break;
        // A drop-down list has no free text; the list view and the picture
        // box take their content through their own operations.
        case ControlKind::ComboBox:
        case ControlKind::ListView:
        case ControlKind::PictureBox: break;
    }
}

// Other kinds ignore the call. A single-line box gets its whole text rebuilt. A multi-line box
// inserts at the document's end through its own cursor, with CR LF turned into line breaks, so
// "x\r\ny" adds two lines.
void MainWindow::AppendText(std::string_view control, const Text& text) {
    const Control* c = Find(control);
    QWidget* w = c ? c->widget : nullptr;
    if (!c) return;
    if (c->def->kind == ControlKind::EditBox) {
        auto* e = static_cast<QLineEdit*>(w);
        e->setText(e->text() + ToQt(text));
    } else if (c->def->kind == ControlKind::MultiLineEditBox) {
        auto* e = static_cast<QPlainTextEdit*>(w);
        QTextCursor cursor(e->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(ToDisplayLines(ToQt(text)));
    }
}

// An empty or undecodable image clears the picture box.
void MainWindow::SetPicture(const Bytes& image) {
    if (auto* box = qobject_cast<QLabel*>(ControlWidget(controls::Picture))) ShowPicture(box, image);
}

// 0-based in SiteItemTexts order, or -1 when the table has no combo box.
int MainWindow::ComboIndex() {
    auto* combo = qobject_cast<QComboBox*>(ControlWidget(controls::SiteList));
    return combo ? combo->currentIndex() : -1;
}

void MainWindow::ListClear() {
    if (QTreeWidget* list = List()) list->clear();
}

// Returns the new row's index: with 3 rows present it adds a fourth and returns 3. The cells stay
// empty until ListSetCell.
int MainWindow::ListAppendItem() {
    QTreeWidget* list = List();
    if (!list) return -1;
    list->addTopLevelItem(new QTreeWidgetItem);
    return list->topLevelItemCount() - 1;
}

// Columns 0..2 only. An item index outside the rows gives a null row from topLevelItem, so the
// call does nothing.
void MainWindow::ListSetCell(int item, int column, const Text& text) {
    QTreeWidget* list = List();
    if (!list || column < 0 || column >= list->columnCount()) return;
    if (QTreeWidgetItem* row = list->topLevelItem(item)) row->setText(column, ToQt(text));
}

// Reads the selection, not the current item. Single selection leaves at most one row, and the
// empty-area click clears both.
int MainWindow::ListCurrentIndex() {
    QTreeWidget* list = List();
    if (!list) return -1;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

// The same bounds as ListSetCell; anything out of range gives an empty Text.
Text MainWindow::ListCellText(int item, int column) {
    QTreeWidget* list = List();
    if (!list || column < 0 || column >= list->columnCount()) return Text();
    QTreeWidgetItem* row = list->topLevelItem(item);
    return row ? FromQt(row->text(column)) : Text();
}

}  // namespace velmo::app
