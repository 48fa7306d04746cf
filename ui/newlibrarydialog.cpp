/*
 * Builds a fixed-size form by hand, localises it and keeps what the user entered once the name
 * passes the check. The constructor lays out the widgets and fills the model list; the OK button
 * then leads to acceptIfValid, which either shows a hint and leaves the dialog open or stores name
 * and model and closes it. The stored values change only on acceptance, so a cancelled dialog
 * leaves them at their initial state.
 */
#include "ui/newlibrarydialog.h"

#include "catalogue/librarycreation.h"
#include "catalogue/pbxmodels.h"
#include "settings/language.h"
#include "settings/settings.h"
#include "ui/localizeform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Positions are laid out in twips, 15 to a pixel at 96 dpi.
QRect twips(int left, int top, int width, int height)
{
    // Whole-number division drops fractions: the form's 6030 by 3195 becomes 402 by 213 pixels,
    // and a width of 2500 becomes 166.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The parent owns the new widget and deletes it, so callers may keep plain pointers.
template <typename Widget>
Widget* place(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

NewLibraryDialog::NewLibraryDialog(const Installation& installation, QWidget* parent)
    : QDialog(parent), m_installation(installation)
{
    setObjectName(u"frmDialog"_s);
    setWindowTitle(u"1004新建语音库"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(twips(0, 0, 6030, 3195).size());

    auto* label1 = place<QLabel>(this, u"Label1"_s, twips(120, 300, 2500, 255));
    label1->setText(u"1002语音库名称"_s);
    m_txtNewFile = place<QLineEdit>(this, u"txtNewFile"_s, twips(120, 600, 3000, 300));
    // Two lines high: it ends at 1050 + 510 = 1560, above Label2, which starts at 1755.
    m_lbTips = place<QLabel>(this, u"lbTips"_s, twips(120, 1050, 5800, 255 * 2));
    m_lbTips->setStyleSheet(u"color: red;"_s);
    m_lbTips->setWordWrap(true);
    m_lbTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* label2 = place<QLabel>(this, u"Label2"_s, twips(120, 1500 + 255, 2500, 255));
    label2->setText(u"1003机型"_s);
    m_cbPbxType = place<QComboBox>(this, u"cbPbxType"_s, twips(120, 1800 + 255, 3000, 300));
    auto* okButton = place<QPushButton>(this, u"OKButton"_s, twips(4680, 120, 1215, 375));
    okButton->setText(u"1000确定"_s);
    okButton->setDefault(true);
    auto* cancelButton = place<QPushButton>(this, u"CancelButton"_s, twips(4680, 600, 1215, 375));
    cancelButton->setText(u"1001取消"_s);

    // Runs after every caption is set, since it is handed only the form, and before the model
    // names are added to the list.
    LocalizeForm(m_installation, this);
    m_cbPbxType->addItems(pbxModelNames(Settings(m_installation)));
    m_cbPbxType->setCurrentIndex(0);
    m_lbTips->clear();
    m_txtNewFile->clear();

    connect(okButton, &QPushButton::clicked, this, &NewLibraryDialog::acceptIfValid);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NewLibraryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_txtNewFile->setFocus();
}

std::optional<QString> NewLibraryDialog::refusalHint(const QString& name) const
{
    // An empty refusal text means that the name is fine; it becomes an empty optional so that the
    // caller can test for a hint directly.
    const QString refusal = newLibraryNameRefusal(m_installation, name);
    if (refusal.isEmpty())
        return std::nullopt;
    return refusal;
}

void NewLibraryDialog::acceptIfValid()
{
    // The trimmed name is both checked and stored, so what was approved is exactly what the caller
    // gets.
    const QString name = m_txtNewFile->text().trimmed();
    if (const std::optional<QString> hint = refusalHint(name)) {
        m_lbTips->setText(*hint);
        return;
    }
    m_newLibraryName = name;
    m_modelIndex = m_cbPbxType->currentIndex();
    accept();
}

} // namespace ivr
