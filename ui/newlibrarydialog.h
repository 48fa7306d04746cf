#pragma once

#include "settings/installation.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ivr {

// frmDialog: asks for the name and the PBX model of a new voice library. The name is accepted
// only when it can become a new folder of the program folder; otherwise a hint is shown in
// lbTips and the dialog stays open.
class NewLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewLibraryDialog(const Installation& installation, QWidget* parent = nullptr);

    // The accepted name; "" when the dialog was left without one.
    QString newLibraryName() const { return m_newLibraryName; }
    // The index of the chosen model; meaningful once a name was accepted.
    int modelIndex() const { return m_modelIndex; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void acceptIfValid();
    std::optional<QString> refusalHint(const QString& name) const;

    const Installation& m_installation;
    QLineEdit* m_txtNewFile;
    QLabel* m_lbTips;
    QComboBox* m_cbPbxType;
    QString m_newLibraryName;
    int m_modelIndex = 0;
};

} // namespace ivr
