#pragma once
// Hollerith: the card-deck editor window. One table row per card (number, text, ignore
// mark, note); a card's text is edited in a single-line field under an 80-column ruler.
// Run writes the deck to the document's run file and runs it on the main thread through
// the engine dispatcher, with the precision chosen in its run-options sheet.

#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "shell/hollerith_deck.hpp"

class QLabel;
class QRadioButton;
class QTableWidget;

namespace kalvor {

class Alerts;
class EngineDispatcher;
class Hollerith;

class HollerithOwner {
  public:
    virtual ~HollerithOwner() = default;
    virtual void hollerithBecameKey(Hollerith& deck) = 0;
    virtual void hollerithClosing(Hollerith& deck) = 0;
};

// The ruler above the edit field: 81 ticks, long at every tenth column.
class ColumnScale : public QWidget {
  public:
    static constexpr float kDefaultGrid = 8.88671875f;
    explicit ColumnScale(QWidget* parent = nullptr);
    void setGrid(float spacing);
    // Tick i: x position and height as a fraction of the ruler's height.
    static double tickX(int i, float spacing);
    static double tickHeight(int i);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    float grid_ = kDefaultGrid;
};

// The single-line editor of a card's text; it tells where its cursor is drawn, so the
// column number above it can stand over the cursor.
class EditField : public QLineEdit {
  public:
    explicit EditField(QWidget* parent) : QLineEdit(parent) {}
    // The cursor's x in the field's own coordinates.
    int cursorX() const { return cursorRect().center().x(); }
};

// The run-options sheet; runs take only its precision.
class OutputControl : public QDialog {
  public:
    explicit OutputControl(QWidget* parent);
    bool isQuadPrecision() const;
    void setQuadPrecision(bool quad);

  private:
    QRadioButton* quad_;
};

class Hollerith : public QWidget {
  public:
    Hollerith(EngineDispatcher& dispatcher, HollerithOwner& owner, Alerts& alerts,
              std::int64_t documentNumber);
    ~Hollerith() override;

    std::int64_t documentNumber() const { return documentNumber_; }
    const std::vector<HollerithCard>& cards() const { return cards_; }
    const std::optional<std::string>& sourcePath() const { return sourcePath_; }
    void setSourcePath(const std::string& path) { sourcePath_ = path; }
    QTableWidget* table() const { return table_; }
    OutputControl* outputControl() const { return outputControl_; }
    EditField* editField() const { return editField_; }
    QLabel* positionText() const { return positionText_; }
    // The cursor's column (from 0) was chosen: the position field shows it plus one,
    // standing over the cursor.
    void selecting(int column);

    void updateFromFile(const std::string& bytes, const std::string& name);
    bool writeDeckToPath(const std::string& path);
    std::optional<std::string> save(bool ask);
    // Runs the deck; the engine's status (none when the deck could not be written).
    std::optional<std::int64_t> runButtonPushed();
    void addHollerithCard();
    void removeHollerithCard();
    // Clicking a cell: card text into the edit field, ignore mark toggled, note edited.
    void cellChosen(int row, int column);
    void setCardText(int row, const std::string& text);
    void becomeKeyWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void reloadTable();
    void endCardEdit();

    EngineDispatcher& dispatcher_;
    HollerithOwner& owner_;
    Alerts& alerts_;
    const std::int64_t documentNumber_;
    std::vector<HollerithCard> cards_;
    std::optional<std::string> sourcePath_;
    int selectedRow_ = 0;
    bool filling_ = false;
    QTableWidget* table_;
    EditField* editField_;
    ColumnScale* scale_;
    QWidget* positionRow_;  // the position field moves freely inside it
    QLabel* positionText_;
    OutputControl* outputControl_;
};

}  // namespace kalvor
