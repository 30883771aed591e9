/*
 * Edits a TtConstraints three ways at once: by drawing boxes on a TtCanvas, through a form of
 * number fields, check boxes and a box table, and as a read-only preview of the file's text. Every
 * change builds a changed copy of c_ and passes it to edited. edited stores it, brings the canvas
 * in line, refreshes the whole form through showValues and marks the panel modified. showValues
 * raises showing_ while it writes the widgets, so the signals those writes fire are not taken as
 * user edits. NumberField is the form's line edit, and it reports a value only when finished
 * editing yields a new finite number.
 */
#include "constraints_panel.h"

#include "project_file.h"
#include "tt_canvas.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

NumberField::NumberField(QWidget* parent, const char* name) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setMaximumWidth(90);
    // The text is read only when editing finishes. Bad text such as "1,5" turns the field pink and
    // keeps value_. Unchanged text, or "10.0" where value_ is 10, emits nothing.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double v = text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 200, 195); }"));
            return;
        }
        setStyleSheet(QString());
        if (v == value_) return;
        value_ = v;
        emit valueEdited(v);
    });
}

void NumberField::setValue(double v)
{
    // Storing value_ means finishing an edit without changing the text emits nothing; setText does
    // not fire editingFinished, so this never emits valueEdited.
    value_ = v;
    setStyleSheet(QString());
    setText(number_text(v));
}

namespace {

// The column order matches the targets array in the itemChanged handler and the cells array in
// showValues.
enum BoxColumn { kTMinCol, kTMaxCol, kTempMinCol, kTempMaxCol, kSampleCol, kBoxColumns };

}  // namespace

ConstraintsPanel::ConstraintsPanel(QWidget* parent)
    : FilePanel(tr("Constraints"), tr("Constraints files (*.con);;All files (*)"), parent)
{
    setObjectName(QStringLiteral("ConstraintsPanel"));
    canvas_ = new TtCanvas(this);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    auto* newButton = button(tr("New"), "ConstraintsNew");
    auto* open = button(tr("Open..."), "ConstraintsOpen");
    auto* save = button(tr("Save"), "ConstraintsSave");
    auto* saveAs = button(tr("Save as..."), "ConstraintsSaveAs");
    buttons->addStretch(1);
    auto* hint = new QLabel(tr("Drag on the canvas to draw a box; drag a box to move it, its edges to resize it; "
                               "Delete removes the selected box."),
                            this);
    hint->setWordWrap(true);

    auto* textBox = new QGroupBox(tr("The file as it will be saved"), this);
    auto* textLayout = new QVBoxLayout(textBox);
    text_ = new QPlainTextEdit(textBox);
    text_->setObjectName(QStringLiteral("ConstraintsText"));
    text_->setReadOnly(true);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Seven text lines tall, plus 12 px.
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 7 + 12);
    textLayout->addWidget(text_);

    auto* form = new QWidget(this);
    buildForm(form);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form keeps its full width beside the canvas, with 20 px to spare and horizontal
    // scrolling turned off.
    scroll->setMinimumWidth(form->sizeHint().width() + 20);

    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(canvas_, 1);
    left->addWidget(hint);
    left->addWidget(textBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(scroll);

    connect(newButton, &QPushButton::clicked, this, &ConstraintsPanel::newConstraints);
    connect(open, &QPushButton::clicked, this, &ConstraintsPanel::openFile);
    connect(save, &QPushButton::clicked, this, &ConstraintsPanel::saveFile);
    connect(saveAs, &QPushButton::clicked, this, &ConstraintsPanel::saveFileAs);
    // An edit on the canvas arrives as the canvas's own constraints; edited finds them already on
    // the canvas and does not set them back.
    connect(canvas_, &TtCanvas::edited, this, [this] { edited(canvas_->constraints()); });
    // A negative index from the canvas means no box is selected.
    connect(canvas_, &TtCanvas::selectionChanged, this, [this](int which) {
        if (which >= 0) boxes_->selectRow(which);
        else boxes_->clearSelection();
    });
    // Runs after buildForm, which creates the widgets showValues fills.
    newConstraints();
}

void ConstraintsPanel::buildForm(QWidget* form)
{
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    const auto fields = [&](NumberField** out, int n, std::initializer_list<const char*> names, QGridLayout* grid,
                            int row, std::initializer_list<QString> labels) {
        int i = 0;
        auto label = labels.begin();
        for (const char* name : names) {
            out[i] = new NumberField(form, name);
            // Fields go two to a row, each after its label. For four fields, i 0 and 1 fill row 0
            // at columns 0-1 and 2-3, and i 2 and 3 fill row 1 the same way. labels is read in
            // step with names, and the assert checks that names has n entries, the size of out.
            grid->addWidget(new QLabel(*label++, form), row + i / 2, (i % 2) * 2);
            grid->addWidget(out[i], row + i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        Q_ASSERT(i == n);
    };

    auto* startBox = new QGroupBox(tr("Start: the oldest node lies in this box"), form);
    auto* startGrid = new QGridLayout(startBox);
    fields(start_, 4, {"StartTMin", "StartTMax", "StartTempMin", "StartTempMax"}, startGrid, 0,
           {tr("t min (Ma)"), tr("t max (Ma)"), tr("T min (%1C)").arg(QChar(0xB0)), tr("T max (%1C)").arg(QChar(0xB0))});
    layout->addWidget(startBox);

    auto* presentBox = new QGroupBox(tr("Today's temperature (Gaussian)"), form);
    auto* presentGrid = new QGridLayout(presentBox);
    NumberField* present[2];
    fields(present, 2, {"PresentMean", "PresentSd"}, presentGrid, 0,
           {tr("mean (%1C)").arg(QChar(0xB0)), tr("SD (%1C)").arg(QChar(0xB0))});
    presentMean_ = present[0];
    presentSd_ = present[1];
    layout->addWidget(presentBox);

    auto* boxesBox = new QGroupBox(tr("Boxes the path passes through"), form);
    auto* boxesLayout = new QVBoxLayout(boxesBox);
    boxes_ = new QTableWidget(0, kBoxColumns, boxesBox);
    boxes_->setObjectName(QStringLiteral("BoxesTable"));
    boxes_->setHorizontalHeaderLabels({tr("t min"), tr("t max"), tr("T min"), tr("T max"), tr("sample")});
    boxes_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    boxes_->verticalHeader()->setDefaultSectionSize(boxes_->fontMetrics().height() + 6);
    boxes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    boxes_->setSelectionMode(QAbstractItemView::SingleSelection);
    // At least three rows tall, plus 30 px.
    boxes_->setMinimumHeight(boxes_->verticalHeader()->defaultSectionSize() * 3 + 30);
    auto* boxButtons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add box"), boxesBox);
    add->setObjectName(QStringLiteral("BoxAdd"));
    auto* remove = new QPushButton(tr("Delete box"), boxesBox);
    remove->setObjectName(QStringLiteral("BoxDelete"));
    boxButtons->addWidget(add);
    boxButtons->addWidget(remove);
    boxButtons->addStretch(1);
    boxesLayout->addWidget(boxes_);
    boxesLayout->addLayout(boxButtons);
    layout->addWidget(boxesBox);

    auto* pathBox = new QGroupBox(tr("Free nodes and the path"), form);
    auto* grid = new QGridLayout(pathBox);
    grid->setVerticalSpacing(3);
    kMin_ = new QSpinBox(pathBox);
    kMin_->setObjectName(QStringLiteral("NodesMin"));
    kMax_ = new QSpinBox(pathBox);
    kMax_->setObjectName(QStringLiteral("NodesMax"));
    // The same 0 to kMaxFreeNodes range the parser accepts.
    for (QSpinBox* s : {kMin_, kMax_}) s->setRange(0, kMaxFreeNodes);
    grid->addWidget(new QLabel(tr("nodes from"), pathBox), 0, 0);
    grid->addWidget(kMin_, 0, 1);
    grid->addWidget(new QLabel(tr("to"), pathBox), 0, 2);
    grid->addWidget(kMax_, 0, 3);
    // Each optional statement takes two rows: its check box across all four columns, then its
    // fields below (rows 1-2, 4-5, 6-7, 8-9), with the model error on row 3.
    const auto optional = [&](QCheckBox** on, const char* name, const QString& text, int row) {
        *on = new QCheckBox(text, pathBox);
        (*on)->setObjectName(QLatin1String(name));
        grid->addWidget(*on, row, 0, 1, 4);
    };
    const auto pair = [&](NumberField** out, const char* a, const char* b, const QString& la, const QString& lb, int row) {
        out[0] = new NumberField(pathBox, a);
        out[1] = new NumberField(pathBox, b);
        grid->addWidget(new QLabel(la, pathBox), row, 0);
        grid->addWidget(out[0], row, 1);
        grid->addWidget(new QLabel(lb, pathBox), row, 2);
        grid->addWidget(out[1], row, 3);
    };
    const QString degree = QString(QChar(0xB0)) + QLatin1Char('C');
    optional(&trangeOn_, "TrangeOn", tr("free nodes' temperatures (default 0 to the start's T max)"), 1);
    pair(trange_, "TrangeLow", "TrangeHigh", tr("from (%1)").arg(degree), tr("to"), 2);
    grid->addWidget(new QLabel(tr("model error (fraction of each age)"), pathBox), 3, 0, 1, 3);
    modelError_ = new NumberField(pathBox, "ModelError");
    grid->addWidget(modelError_, 3, 3);
    optional(&gradientOn_, "GradientOn", tr("geothermal gradient of each node (profiles)"), 4);
    pair(gradient_, "GradientMin", "GradientMax", tr("from (%1/km)").arg(degree), tr("to"), 5);
    optional(&presentGradientOn_, "PresentGradientOn", tr("today's gradient (Gaussian)"), 6);
    pair(presentGradient_, "PresentGradientMean", "PresentGradientSd", tr("mean (%1/km)").arg(degree), tr("SD"), 7);
    optional(&maxrateOn_, "MaxrateOn", tr("largest heating or cooling rate"), 8);
    maxrate_ = new NumberField(pathBox, "Maxrate");
    grid->addWidget(new QLabel(tr("rate (%1/Myr)").arg(degree), pathBox), 9, 0);
    grid->addWidget(maxrate_, 9, 1);
    layout->addWidget(pathBox);

    fault_ = new QLabel(form);
    fault_->setObjectName(QStringLiteral("ConstraintsFault"));
    fault_->setWordWrap(true);
    fault_->setStyleSheet(QStringLiteral("QLabel { color: rgb(160, 0, 0); }"));
    layout->addWidget(fault_);

    layout->addStretch(1);

    // Each field changes one value of the constraints.
    const auto onEdit = [this](NumberField* f, auto apply) {
        // Applies the new value to a copy, so edited can compare it with c_ and ignore it if
        // nothing changed. No showing_ check is needed, since showValues sets fields with
        // setValue, which does not emit valueEdited.
        connect(f, &NumberField::valueEdited, this, [this, apply](double v) {
            TtConstraints c = c_;
            apply(c, v);
            edited(c);
        });
    };
    onEdit(start_[0], [](TtConstraints& c, double v) { c.start.tMin = v; });
    onEdit(start_[1], [](TtConstraints& c, double v) { c.start.tMax = v; });
    onEdit(start_[2], [](TtConstraints& c, double v) { c.start.TMin = v; });
    onEdit(start_[3], [](TtConstraints& c, double v) { c.start.TMax = v; });
    onEdit(presentMean_, [](TtConstraints& c, double v) { c.presentMean = v; });
    onEdit(presentSd_, [](TtConstraints& c, double v) { c.presentSd = v; });
    // The range fields are enabled only while their statement is set (see showRange in
    // showValues), so these run only when the optional holds a value.
    onEdit(trange_[0], [](TtConstraints& c, double v) { c.trange->low = v; });
    onEdit(trange_[1], [](TtConstraints& c, double v) { c.trange->high = v; });
    onEdit(modelError_, [](TtConstraints& c, double v) { c.modelError = v; });
    onEdit(gradient_[0], [](TtConstraints& c, double v) { c.gradient->low = v; });
    onEdit(gradient_[1], [](TtConstraints& c, double v) { c.gradient->high = v; });
    onEdit(presentGradient_[0], [](TtConstraints& c, double v) { c.presentGradient->low = v; });
    onEdit(presentGradient_[1], [](TtConstraints& c, double v) { c.presentGradient->high = v; });
    onEdit(maxrate_, [](TtConstraints& c, double v) { c.maxrate = v; });
    for (QSpinBox* s : {kMin_, kMax_})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
            if (showing_) return;
            TtConstraints c = c_;
            c.kMin = kMin_->value();
            c.kMax = kMax_->value();
            edited(c);
        });
    // An optional statement switched on starts from the value its absence
    // means, or a plain one.
    const auto onToggle = [this](QCheckBox* box, auto apply) {
        connect(box, &QCheckBox::toggled, this, [this, apply](bool on) {
            if (showing_) return;
            TtConstraints c = c_;
            apply(c, on);
            edited(c);
        });
    };
    onToggle(trangeOn_, [](TtConstraints& c, bool on) {
        // Starts from the same 0 to start T max that the greyed fields show while the statement is
        // off.
        c.trange = on ? std::optional<Range>(Range{0, c.start.TMax}) : std::nullopt;
    });
    onToggle(gradientOn_, [](TtConstraints& c, bool on) {
        c.gradient = on ? std::optional<Range>(Range{10, 40}) : std::nullopt;
    });
    onToggle(presentGradientOn_, [](TtConstraints& c, bool on) {
        // Mean 25 and SD 5: the mean lies within the gradient's default 10 to 40, so switching
        // both on raises no fault.
        c.presentGradient = on ? std::optional<Range>(Range{25, 5}) : std::nullopt;
    });
    onToggle(maxrateOn_, [](TtConstraints& c, bool on) { c.maxrate = on ? std::optional<double>(10) : std::nullopt; });

    connect(boxes_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Writing the cells in showValues fires itemChanged too; showing_ drops those.
        if (showing_) return;
        TtConstraints c = c_;
        TtBox& b = c.boxes[item->row()];
        const QString text = item->text().trimmed();
        if (item->column() == kSampleCol) {
            // One word: the file's statement ends with it.
            if (text.contains(QRegularExpression(QStringLiteral("[\\s#]")))) {
                // showValues puts the stored text back in the cell and sets fault_ to fault(), so
                // the message must be set after it. The message stays until the next refresh.
                showValues();
                fault_->setText(tr("A sample name is one word without '#'."));
                return;
            }
            b.sample = text;
        } else {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok || !std::isfinite(v)) {
                showValues();
                fault_->setText(tr("\"%1\" is not a number.").arg(text));
                return;
            }
            // Columns 0 to 3 map to the box's fields in BoxColumn order, so typing "-55" in column
            // 1 sets tMax.
            double* targets[] = {&b.tMin, &b.tMax, &b.TMin, &b.TMax};
            *targets[item->column()] = v;
        }
        edited(c);
    });
    connect(boxes_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = boxes_->selectionModel()->selectedRows();
        // Only the first selected row goes to the canvas; an empty table selection leaves the
        // canvas selection as it is.
        if (!rows.isEmpty()) canvas_->setSelected(rows.first().row());
    });
    connect(add, &QPushButton::clicked, this, &ConstraintsPanel::addBox);
    connect(remove, &QPushButton::clicked, this, &ConstraintsPanel::deleteBox);
}

void ConstraintsPanel::newConstraints()
{
    // A default TtConstraints, no file path and no unsaved changes.
    TtConstraints c;
    setConstraints(c);
    setPath(QString());
    setModified(false);
}

void ConstraintsPanel::setConstraints(const TtConstraints& c)
{
    // Unlike edited, this always pushes to the canvas and leaves the modified flag alone, for
    // values that come from a file or a reset.
    c_ = c;
    canvas_->setConstraints(c_);
    showValues();
}

void ConstraintsPanel::edited(const TtConstraints& c)
{
    // An edit that changes nothing neither refreshes the form nor marks the panel modified.
    if (c == c_) return;
    c_ = c;
    // When the change came from the canvas, the canvas already holds c_ and is not set again.
    if (canvas_->constraints() != c_) canvas_->setConstraints(c_);
    showValues();
    setModified(true);
}

QString ConstraintsPanel::fault() const
{
    // Stricter than parse_constraints: boxes may not begin before the start's t min, and today's
    // gradient needs a gradient range containing its mean. Only the first fault in this order is
    // returned, and "" means none.
    if (const QString f = box_fault(c_.start); !f.isEmpty()) return tr("start: ") + f;
    if (!(c_.start.tMax < 0)) return tr("start: the oldest node must lie in the past (t max below 0)");
    if (!(c_.presentSd > 0)) return tr("today's temperature: the SD must be above 0");
    for (int i = 0; i < c_.boxes.size(); ++i) {
        if (const QString f = box_fault(c_.boxes[i]); !f.isEmpty()) return tr("box %1: ").arg(i + 1) + f;
        // With start t min -140 and a box from -200, this gives "box 1: it starts before the
        // oldest possible start of the path (-140 Ma)"; boxes are numbered from 1.
        if (c_.boxes[i].tMin < c_.start.tMin)
            return tr("box %1: it starts before the oldest possible start of the path (%2 Ma)")
                .arg(i + 1).arg(number_text(c_.start.tMin));
    }
    if (c_.kMin > c_.kMax) return tr("nodes: the smallest number must not exceed the largest");
    if (c_.trange && !(c_.trange->low < c_.trange->high)) return tr("free nodes' temperatures: from must be below to");
    if (!(c_.modelError >= 0 && c_.modelError < 1)) return tr("model error: a fraction from 0 to below 1");
    if (c_.gradient && !(c_.gradient->low < c_.gradient->high)) return tr("gradient: from must be below to");
    if (c_.presentGradient && !(c_.presentGradient->high > 0)) return tr("today's gradient: the SD must be above 0");
    if (c_.presentGradient && !c_.gradient) return tr("today's gradient: give the gradient's range too");
    // presentGradient holds the mean in low and the SD in high; the check above guarantees the
    // gradient is set here.
    if (c_.presentGradient && !(c_.presentGradient->low >= c_.gradient->low && c_.presentGradient->low <= c_.gradient->high))
        return tr("today's gradient: the mean must lie in the gradient's range");
    if (c_.maxrate && !(*c_.maxrate > 0)) return tr("rate: must be above 0");
    return {};
}

void ConstraintsPanel::showValues()
{
    // Raised while the widgets are written, so their change signals are ignored; cleared at the
    // end.
    showing_ = true;
    const double start[] = {c_.start.tMin, c_.start.tMax, c_.start.TMin, c_.start.TMax};
    for (int i = 0; i < 4; ++i) start_[i]->setValue(start[i]);
    presentMean_->setValue(c_.presentMean);
    presentSd_->setValue(c_.presentSd);
    kMin_->setValue(c_.kMin);
    kMax_->setValue(c_.kMax);
    // An unset range shows as an unchecked box with greyed fields holding 0.
    const auto showRange = [](QCheckBox* on, NumberField** f, const std::optional<Range>& r) {
        on->setChecked(r.has_value());
        f[0]->setEnabled(r.has_value());
        f[1]->setEnabled(r.has_value());
        f[0]->setValue(r ? r->low : 0);
        f[1]->setValue(r ? r->high : 0);
    };
    showRange(trangeOn_, trange_, c_.trange);
    if (!c_.trange) {
        // Shown greyed: what the inversion takes without the statement.
        trange_[0]->setValue(0);
        // With start T max 180, the greyed fields show "0" and "180".
        trange_[1]->setValue(c_.start.TMax);
    }
    modelError_->setValue(c_.modelError);
    showRange(gradientOn_, gradient_, c_.gradient);
    showRange(presentGradientOn_, presentGradient_, c_.presentGradient);
    maxrateOn_->setChecked(c_.maxrate.has_value());
    maxrate_->setEnabled(c_.maxrate.has_value());
    maxrate_->setValue(c_.maxrate.value_or(0));

    // Read before the table changes, so the row picked on the canvas is selected again afterwards
    // if it still exists.
    const int selected = canvas_->selected();
    boxes_->setRowCount(c_.boxes.size());
    for (int i = 0; i < c_.boxes.size(); ++i) {
        const TtBox& b = c_.boxes[i];
        const QString cells[] = {number_text(b.tMin), number_text(b.tMax), number_text(b.TMin), number_text(b.TMax), b.sample};
        for (int col = 0; col < kBoxColumns; ++col) {
            QTableWidgetItem* item = boxes_->item(i, col);
            // Items are reused; only rows added by setRowCount get new ones.
            if (item == nullptr) boxes_->setItem(i, col, item = new QTableWidgetItem);
            item->setText(cells[col]);
        }
    }
    if (selected >= 0 && selected < c_.boxes.size()) boxes_->selectRow(selected);
    // Set last, so both reflect the final c_.
    fault_->setText(fault());
    text_->setPlainText(QString::fromUtf8(constraints_text(c_)));
    showing_ = false;
}

void ConstraintsPanel::addBox()
{
    // A box in the middle of the start's time and temperature span.
    TtConstraints c = c_;
    // Halves of the start's t max and T min, rounded: the default start (t max -100, T min 100)
    // gives t0 -50 and T0 50, and so a box from -60 to -40 Ma and 40 to 60 C.
    const double t0 = std::round(c.start.tMax / 2), T0 = std::round(c.start.TMin / 2);
    // The box is cut at 0 Ma and 0 C: a start t max of -10 gives t0 -5 and a box t max of 0 rather
    // than 5.
    c.boxes.append(TtBox{t0 - 10, t0 + 10 > 0 ? 0 : t0 + 10, std::max(0.0, T0 - 10), T0 + 10, {}});
    edited(c);
    // c_ now holds the appended box, so size - 1 is its index.
    canvas_->setSelected(static_cast<int>(c_.boxes.size()) - 1);
}

void ConstraintsPanel::deleteBox()
{
    const int which = canvas_->selected();
    // Acts on the canvas's selection; with no selection, or an index outside the boxes, it does
    // nothing.
    if (which < 0 || which >= c_.boxes.size()) return;
    TtConstraints c = c_;
    c.boxes.remove(which);
    // Cleared before edited, so showValues does not reselect the old index, which after the
    // removal would be a different box.
    canvas_->setSelected(TtCanvas::kNone);
    edited(c);
}

bool ConstraintsPanel::load(const QString& path, QString* message)
{
    TtConstraints c;
    // On failure the panel keeps its constraints, and *message is whatever the reader set.
    if (!read_constraints_file(path, &c, message)) return false;
    setFile(c, path);
    return true;
}

void ConstraintsPanel::setFile(const TtConstraints& c, const QString& path)
{
    // Cleared first, so showValues does not select a row by an index into the previous file's
    // boxes.
    canvas_->setSelected(TtCanvas::kNone);
    setConstraints(c);
    setPath(QFileInfo(path).absoluteFilePath());
    setModified(false);
}

bool ConstraintsPanel::save(const QString& path, QString* message)
{
    // The file gets constraints_text of c_, the same text the preview shows; the path and modified
    // flag change only if writing succeeded.
    if (!save_file(path, constraints_text(c_), message)) return false;
    setPath(QFileInfo(path).absoluteFilePath());
    setModified(false);
    return true;
}

