// SPDX-License-Identifier: MIT
#include "about_box.h"

#include <QIcon>
#include <QLabel>

#include "accessibility.h"
#include "colours.h"
#include "input_widgets.h"
#include "page_tables.h"
#include "placement.h"
#include "quillwright/build_info.h"

namespace quillwright::window {

namespace {

// One label of the dialog, with its place and size in twips. A null text stands for the version
// line, and a colour left invalid keeps the palette's own text colour.
struct AboutLabel {
    const char* name;
    const char* text;
    QColor colour;
    int left, top, width, height;
};

// Views built from each string's data and size, so their length comes from the build values
// themselves.
const QLatin1StringView kVersion(build::kVersion.data(), build::kVersion.size());
const QLatin1StringView kName(build::kAppName.data(), build::kAppName.size());

// Labels are created in this order, after the picture. The accessible tree lists a dialog's
// children in creation order, so this is also the order a screen reader meets them.
const AboutLabel kLabels[] = {
    {"lblTitle", build::kAppName.data(), Qt::black, 1080, 240, 3885, 360},
    // The version comes from the build.
    {"lblVersion", nullptr, {}, 1080, 600, 3885, 225},
    {"lblDescription",
     "This lets you easily create your text file that should be included with any home-made "
     "Gloamreach mission.",
     Qt::black, 1080, 960, 3885, 450},
    {"Label1",
     "For more on submitting a level, or to download levels other people have made, see "
     "example.com/gloamreach.",
     {},
     1080,
     1560,
     3975,
     735},
    {"lblDisclaimer",
     "A fan-made tool, not made or supported by the makers of the game. Use it at your own "
     "risk.",
     Qt::black, 240, 2760, 3870, 705},
    {"Label2", "Contact me at: ", {}, 600, 3600, 1215, 255},
    {"Label3", "author@example.com", QColor(0, 0, 192), 2040, 3600, 1935, 255},
};

// The left, top and width are in twips, but the thickness is in pixels. This lets the two rules
// stay one and two pixels thick at any twip scale.
void addRule(QWidget* parent, const char* name, const QColor& colour, int left, int top, int width,
             int thickness)
{
    auto* line = new Rule(parent);
    line->setObjectName(QString::fromLatin1(name));
    // The width is converted separately, from a zero origin, and only its width is taken for the
    // rule's length.
    line->setGeometry(QRect(twipsToPixels(left, top, width, 0).topLeft(),
                            QSize(twipsToPixels(0, 0, width, 0).width(), thickness)));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
}

// The dialog lists its labels and picture to a screen reader, not its decorative rule.
QAccessibleInterface* aboutInterface(const QString& className, QObject* object)
{
    // Any other class returns null, so the next factory or Qt's default handles it.
    if (className != QLatin1String(frmAbout::staticMetaObject.className()))
        return nullptr;
    return undecoratedInterface(static_cast<QWidget*>(object), QAccessible::Dialog);
}

}  // namespace

frmAbout::frmAbout(const QIcon& icon)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    // The static initialiser installs the factory once per process, however many About boxes are
    // opened.
    static const bool registered = (QAccessible::installFactory(aboutInterface), true);
    (void)registered;
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the dialog, so no caller may keep a pointer to it after cmdOK_Click.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About %1:").arg(kName));
    setWindowIcon(icon);
    // Fixed at 5430 by 4110 twips; the labels, picture and button are all placed inside this.
    setFixedSize(twipsToPixels(0, 0, 5430, 4110).size());

    // A sunken border two pixels wide around the 32 by 32 picture.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picIcon"));
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setLineWidth(2);
    picture->setPixmap(icon.pixmap(32, 32));
    picture->setGeometry(twipsToPixels(240, 240, 540, 540));
    picture->setAccessibleName(QStringLiteral("%1 icon").arg(kName));
    picture->setAccessibleDescription(
        QStringLiteral("A grey sword pointing down, with a golden crossguard"));

    for (const AboutLabel& text : kLabels) {
        // A null text becomes "Version " followed by the build's version.
        auto* label = new QLabel(text.text ? QString::fromUtf8(text.text)
                                           : QStringLiteral("Version %1").arg(kVersion),
                                 this);
        label->setObjectName(QString::fromLatin1(text.name));
        // Plain text, so the address and link text show as written and are never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(twipsToPixels(text.left, text.top, text.width, text.height));
        // Only labels with a colour in the table get their text colour replaced.
        if (text.colour.isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, readableText(text.colour, palette));
            label->setPalette(palette);
        }
    }

    // The etched rule: grey, with a light line two pixels wide just below it.
    const EtchedRule rule = etchedRule(palette());
    // The light rule starts 15 twips lower and to the right of the shadow, so it shows just under
    // it.
    addRule(this, "Line1(1)", rule.shadow, 90, 2445, 5310, 1);
    addRule(this, "Line1(0)", rule.light, 105, 2460, 5295, 2);

    auto* ok = new CommandButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(twipsToPixels(4440, 3000, 780, 465));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    // Esc closes a dialog by reject(); here it does what OK does.
    connect(this, &QDialog::rejected, this, &frmAbout::cmdOK_Click);
    ok->setFocus();

    // Centring runs last, after the fixed size is set, so it centres the final size.
    centreOnScreen(this);
}

// Because of WA_DeleteOnClose, close() also deletes the dialog; this is reached both from OK and
// from Esc.
void frmAbout::cmdOK_Click() { close(); }

}  // namespace quillwright::window
