#pragma once

#include "CLVEditCommon.h"

#include <QPlainTextEdit>
#include <QPoint>
#include <QStringList>

class QCheckBox;

// Multi-line field with a lock box above it.
class TCLVMemo : public TCLVPanel {
    Q_OBJECT
public:
    explicit TCLVMemo(QWidget *parent = nullptr);

    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    // The whole text, lines joined by CR LF.
    QString EditText() const { return Content(); }
    void SetEditText(const QString &text);
    bool cEnabled() const { return m_cEnabled; }
    void SetcEnabled(bool value);
    // Whether the shown text differs from the loaded one (line-break style
    // does not count), or the last load met a locked field, whose text is then
    // meant for the new file.
    bool State() const;
    bool Locked() const { return m_locked; }
    void SetLocked(bool value);
    QString CheckBoxCaption() const { return m_checkBoxCaption; }
    void SetCheckBoxCaption(const QString &caption);
    QString Content() const;

    void LoadText(const QString &value);
    // Column (x) and line (y) of the caret, both from 0.
    QPoint GetCaretPos() const;
    void UpdateStateColor();

    QPlainTextEdit *Memo() const { return m_memo; }
    QCheckBox *LockBox() const { return m_lockBox; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceParts();
    void MemoChange();
    void LockBoxClick();
    void SetMemoTextSilently(const QString &text);

    QString m_loadedText;
    bool m_stateFlag = false;
    bool m_lockedLoad = false;
    QPlainTextEdit *m_memo;
    QCheckBox *m_lockBox;
    bool m_cEnabled = true;
    bool m_locked = false;
    QString m_checkBoxCaption;
};
