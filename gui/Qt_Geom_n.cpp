/*
 * Keeps a vector of grain records behind a list widget and one shared set of editors: only the
 * grain at current_ is on screen, and its values live in the editors until storeFields copies them
 * back. Selecting, adding or deleting a grain first stores the outgoing grain, then loadSlot fills
 * the editors and calls setShape, which hides fields and end choices the shape lacks, redraws the
 * picture and emits brokenFaceChanged when that state flips. Deleted grains keep their slot,
 * hidden list row and values, and newGrain reuses them before growing the vector, so list rows
 * equal slot indices.
 */
#include "Qt_Geom_n.h"

#include "Qt_ScalablePixmap.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

const QString kMicron = QStringLiteral(" (&mu;m)");

// Smallest L of a general hexagonal prism: the input file tells a regular
// prism (Size W 0 H, W its radius) from a general one (W across corners) only
// by L = 0, so a general prism of L = 0 would become a regular one twice as
// wide. The field's one decimal makes 0.1 the least width across flats.
constexpr double kHexagonMinimumL = 0.1;

// The general hexagonal prism gets 0.1; every other shape 0. Both loadSlot and showFields apply
// it.
double minimum_l(int shape)
{
    return shape == grain_shape::Hexagonal ? kHexagonMinimumL : 0.0;
}

// Every angle and size editor shows one decimal, so values are stored to a tenth; initial must lie
// in the range or setValue clamps it.
QDoubleSpinBox* value_field(QWidget* parent, const char* name, double min, double max, double initial)
{
    auto* f = new QDoubleSpinBox(parent);
    f->setObjectName(QLatin1String(name));
    f->setDecimals(1);
    f->setRange(min, max);
    f->setValue(initial);
    f->setMinimumWidth(90);
    return f;
}

QLabel* field_label(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);  // the labels carry Greek letters as entities
    return label;
}

bool has_pyramid_choice(int shape)
{
    // A cylinder has no edges for pyramids to grow on, and the simulator
    // builds no pyramid on a triclinic prism: they only take broken faces.
    return shape != grain_shape::Cylinder && shape != grain_shape::Triclinic;
}

// A grain counts only while active, with a cylinder or later shape in enum order and an ends code
// of two broken faces or later, which also covers one broken face and pyramid plus broken face.
// Sphere and ellipsoid never count, since their end choice is hidden but may still hold an old
// value.
bool counts_as_broken(const GrainRecord& g)
{
    return g.active == 1 && g.shape >= grain_shape::Cylinder && g.ends >= grain_ends::TwoBrokenFaces;
}

}  // namespace

Qt_Geom_n::Qt_Geom_n(QWidget* parent)
    : QWidget(parent), box_(this, parent, QStringLiteral("Geometry"), QStringLiteral("Geometry"))
{
    QGroupBox* box = box_.box();

    // Left: the grain list and its buttons.
    auto* gridLabel = new QLabel(QStringLiteral("Grain list"), box);
    gridLabel->setObjectName(QStringLiteral("GeomLabelGrainList"));
    list_ = new QListWidget(box);
    list_->setObjectName(QStringLiteral("GeomGrainList"));
    list_->setFixedWidth(100);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    newButton_ = new QPushButton(QStringLiteral("New Grain"), box);
    newButton_->setObjectName(QStringLiteral("GeomPushButtonNewGrain"));
    deleteButton_ = new QPushButton(QStringLiteral("Delete Grain"), box);
    deleteButton_->setObjectName(QStringLiteral("GeomPushButtonDeleteGrain"));
    clearButton_ = new QPushButton(QStringLiteral("Clear List"), box);
    clearButton_->setObjectName(QStringLiteral("GeomPushButtonClearList"));
    // The buttons' style sets a small minimum width, and the font that
    // replaces a missing "Comic Sans MS" may be wider: the column keeps room
    // for the longest caption (border, rounded corners and padding included).
    auto* listColumnWidget = new QWidget(box);
    QFont buttonFont(QStringLiteral("Comic Sans MS"));
    buttonFont.setBold(true);
    buttonFont.setPixelSize(14);
    const QFontMetrics metrics(buttonFont);
    int captions = 0;
    for (const QPushButton* b : {newButton_, deleteButton_, clearButton_})
        captions = std::max(captions, metrics.horizontalAdvance(b->text()));
    // Example: a widest caption of 80 px gives 80 + 2 × (5 + 12) = 114 px; any caption under 66 px
    // leaves the floor of 100, the list's fixed width.
    listColumnWidget->setMinimumWidth(std::max(100, captions + 2 * (5 + 12)));
    auto* listColumn = new QVBoxLayout(listColumnWidget);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(gridLabel);
    listColumn->addWidget(list_);
    listColumn->addWidget(newButton_);
    listColumn->addWidget(deleteButton_);
    listColumn->addWidget(clearButton_);

    // Middle: shape, end faces and the value fields.
    auto* column = new QWidget(box);
    column->setMinimumWidth(150);
    column->setMaximumWidth(200);
    column->setMinimumHeight(300);
    auto* shapeLabel = new QLabel(QStringLiteral("Shape"), column);
    shapeLabel->setObjectName(QStringLiteral("GeomLabelShape"));
    shapeLabel->setAlignment(Qt::AlignCenter);
    shape_ = new QComboBox(column);
    shape_->setObjectName(QStringLiteral("GeomComboShape"));
    // Both combos' row indices are stored and compared directly as grain_shape and grain_ends
    // codes, so the item order must stay that of the enums.
    shape_->addItems({"Sphere", "Ellipsoid", "Cylinder", "Tetragonal prism", "Hexagonal prism",
                      "Regular Hexagonal prism", "Monoclinic", "Triclinic"});
    ends_ = new QComboBox(column);
    ends_->setObjectName(QStringLiteral("GeomComboPyramids"));
    ends_->addItems({"No pyramid", "1 pyramid", "2 pyramids", "2 broken faces", "1 broken face",
                     "1 pyramid+1 broken face"});
    ends_->setMinimumWidth(150);

    alphaLabel_ = field_label(column, "GeomLabelAlpha");
    betaLabel_ = field_label(column, "GeomLabelBeta");
    gammaLabel_ = field_label(column, "GeomLabelGamma");
    wLabel_ = field_label(column, "GeomLabelW");
    lLabel_ = field_label(column, "GeomLabelL");
    hLabel_ = field_label(column, "GeomLabelH");
    alpha_ = value_field(column, "GeomSpinBoxAlpha", 90, 180, 90);
    beta_ = value_field(column, "GeomSpinBoxBeta", 90, 180, 90);
    gamma_ = value_field(column, "GeomSpinBoxGamma", 90, 180, 90);
    w_ = value_field(column, "GeomSpinBoxW", 0, 100000, 0);
    l_ = value_field(column, "GeomSpinBoxL", 0, 100000, 0);
    h_ = value_field(column, "GeomSpinBoxH", 0, 100000, 0);

    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(shapeLabel);
    fields->addWidget(shape_);
    fields->addWidget(ends_);
    fields->addSpacing(30);
    const std::array<std::pair<QLabel*, QDoubleSpinBox*>, 6> rows = {
        {{alphaLabel_, alpha_}, {betaLabel_, beta_}, {gammaLabel_, gamma_}, {wLabel_, w_},
         {lLabel_, l_}, {hLabel_, h_}}};
    for (const auto& [label, field] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(field);
        fields->addLayout(row);
    }
    fields->addStretch();

    // Right: the picture of the shape.
    frame_ = new Qt_ScalablePixmap(box, &picture_);
    frame_->setDeferredMinimumSize(150, 300);

    auto* layout = new QHBoxLayout(box);
    layout->addWidget(listColumnWidget);
    layout->addWidget(column);
    layout->addWidget(frame_);

    // The first grain: a tetragonal prism 100 x 200 x 300 micrometres.
    GrainRecord first;
    first.active = 1;
    grains_.push_back(first);
    slotCount_ = activeCount_ = 1;
    current_ = 0;
    list_->addItem(QStringLiteral("Grain 1"));
    list_->setCurrentRow(0);
    loadSlot(0);
    enableListButtons();

    // activated fires only on a user's choice, not on setCurrentIndex, so loadSlot calls setShape
    // itself. Both combos feed it because picture and hidden rows depend on shape and ends
    // together.
    connect(shape_, QOverload<int>::of(&QComboBox::activated), this, &Qt_Geom_n::setShape);
    connect(ends_, QOverload<int>::of(&QComboBox::activated), this, &Qt_Geom_n::setShape);
    connect(newButton_, &QPushButton::clicked, this, &Qt_Geom_n::newGrain);
    connect(deleteButton_, &QPushButton::clicked, this, &Qt_Geom_n::deleteGrain);
    connect(clearButton_, &QPushButton::clicked, this, &Qt_Geom_n::eraseList);
    connect(list_, &QListWidget::itemSelectionChanged, this, &Qt_Geom_n::selectionChanged);
}

Qt_Geom_n::~Qt_Geom_n() { box_.release(this); }

// Examples: a hexagonal prism with two pyramids gives ":/Hexagon2.png", a tetragonal prism with a
// pyramid and a broken face ":/Tetragon1.png", a cylinder ":/Cylinder.png". A shape out of range
// gives an empty path, whose null pixmap the frame shows as blank.
QString Qt_Geom_n::pictureFor(int shape, int ends)
{
    static const std::array<const char*, grain_shape::Count> names = {
        "Sphere", "Ellipsoid", "Cylinder", "Tetragon", "Hexagon", "HexagonReg", "Monoclinic", "Triclinic"};
    if (shape < 0 || shape >= grain_shape::Count) return {};
    QString path = QStringLiteral(":/") + QLatin1String(names[shape]);
    // Prisms are drawn with no, one or two pyramids; broken faces are not drawn.
    if (shape >= grain_shape::Tetragonal && shape <= grain_shape::Monoclinic) {
        if (ends == grain_ends::OnePyramid || ends == grain_ends::PyramidAndBrokenFace)
            path += QLatin1Char('1');
        else if (ends == grain_ends::TwoPyramids)
            path += QLatin1Char('2');
    }
    return path + QStringLiteral(".png");
}

// storeFields runs first so edits still in the editors count. n counts active grains only: with
// slots active, deleted, active, n = 1 returns slot 2 and n = 2 returns nothing.
std::optional<GrainRecord> Qt_Geom_n::grain(int n)
{
    storeFields(current_);
    int ordinal = 0;
    for (const GrainRecord& g : grains_) {
        if (g.active != 1) continue;
        if (ordinal == n) return g;
        ++ordinal;
    }
    return std::nullopt;
}

void Qt_Geom_n::storeFields(int slot)
{
    if (slot < 0 || slot >= slotCount_) return;
    GrainRecord& g = grains_[slot];
    g.shape = shape_->currentIndex();
    g.ends = ends_->currentIndex();
    g.alpha = alpha_->value();
    g.beta = beta_->value();
    g.gamma = gamma_->value();
    g.W = w_->value();
    g.L = l_->value();
    g.H = h_->value();
}

void Qt_Geom_n::loadSlot(int slot)
{
    const GrainRecord& g = grains_[slot];
    shape_->setCurrentIndex(g.shape);
    ends_->setCurrentIndex(g.ends);
    alpha_->setValue(g.alpha);
    beta_->setValue(g.beta);
    gamma_->setValue(g.gamma);
    w_->setValue(g.W);
    // The minimum is set before the value: a previous hexagonal prism left 0.1, which would lift a
    // loaded L of 0 to 0.1.
    l_->setMinimum(minimum_l(g.shape));
    l_->setValue(g.L);
    h_->setValue(g.H);
    // setShape may demote the shown ends for the shape; the record gets that change at the next
    // store.
    setShape(g.shape);
}

void Qt_Geom_n::selectRow(int row) { list_->setCurrentRow(row); }

int Qt_Geom_n::selectedRow() const
{
    const QList<QListWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.first());
}

void Qt_Geom_n::enableListButtons()
{
    deleteButton_->setEnabled(activeCount_ > 1);
    clearButton_->setEnabled(activeCount_ > 1);
}

void Qt_Geom_n::checkBrokenFaces()
{
    bool any = false;
    for (int i = 0; i < slotCount_ && !any; ++i) {
        GrainRecord g = grains_[i];
        if (i == current_) {  // what is on screen, stored or not yet
            g.shape = shape_->currentIndex();
            g.ends = ends_->currentIndex();
        }
        any = counts_as_broken(g);
    }
    if (brokenFaceShown_ != any) {
        brokenFaceShown_ = any;
        emit brokenFaceChanged(any);
    }
}

// A sphere shows only its radius; cylinder and regular hexagonal prism radius and H; ellipsoid,
// tetragonal and hexagonal prisms W, L and H; monoclinic adds the gamma field labelled "angle";
// triclinic shows α, β, γ and a, b, c. Hidden fields keep their values and are stored all the
// same.
void Qt_Geom_n::showFields(int shape)
{
    const bool triclinic = shape == grain_shape::Triclinic;
    const bool radius = shape == grain_shape::Sphere || shape == grain_shape::Cylinder ||
                        shape == grain_shape::RegularHexagonal;
    const bool hasL = !radius;
    const bool hasH = shape != grain_shape::Sphere;
    const bool hasGamma = shape == grain_shape::Monoclinic || triclinic;

    alphaLabel_->setText(QStringLiteral("&alpha; (degree)"));
    betaLabel_->setText(QStringLiteral("&beta; (degree)"));
    gammaLabel_->setText(triclinic ? QStringLiteral("&gamma; (degree)") : QStringLiteral("angle (degree)"));
    wLabel_->setText(radius ? QStringLiteral("Radius") + kMicron
                            : (triclinic ? QStringLiteral("a") : QStringLiteral("W")) + kMicron);
    lLabel_->setText((triclinic ? QStringLiteral("b") : QStringLiteral("L")) + kMicron);
    hLabel_->setText((triclinic ? QStringLiteral("c") : QStringLiteral("H")) + kMicron);

    alphaLabel_->setVisible(triclinic);
    alpha_->setVisible(triclinic);
    betaLabel_->setVisible(triclinic);
    beta_->setVisible(triclinic);
    gammaLabel_->setVisible(hasGamma);
    gamma_->setVisible(hasGamma);
    lLabel_->setVisible(hasL);
    l_->setVisible(hasL);
    l_->setMinimum(minimum_l(shape));
    hLabel_->setVisible(hasH);
    h_->setVisible(hasH);
}

// The argument is ignored: shape and ends are read back from both combos, so either combo's signal
// or a direct call gives the same result.
void Qt_Geom_n::setShape(int)
{
    const int shape = shape_->currentIndex();
    int ends = ends_->currentIndex();

    ends_->setVisible(shape >= grain_shape::Cylinder);
    const bool pyramids = has_pyramid_choice(shape);
    auto* view = qobject_cast<QListView*>(ends_->view());
    auto* model = qobject_cast<QStandardItemModel*>(ends_->model());
    for (int i : {grain_ends::OnePyramid, grain_ends::TwoPyramids, grain_ends::PyramidAndBrokenFace}) {
        if (view != nullptr) view->setRowHidden(i, !pyramids);
        // Disabled too, so the keyboard and the wheel skip them as well.
        if (model != nullptr && model->item(i) != nullptr) model->item(i)->setEnabled(pyramids);
    }
    // An end the shape cannot take is demoted: one or two pyramids become none, pyramid plus
    // broken face becomes one broken face. Example: a tetragonal prism with a pyramid and a broken
    // face switched to triclinic shows one broken face.
    if (!pyramids) {
        if (ends == grain_ends::OnePyramid || ends == grain_ends::TwoPyramids)
            ends = grain_ends::None;
        else if (ends == grain_ends::PyramidAndBrokenFace)
            ends = grain_ends::OneBrokenFace;
        ends_->setCurrentIndex(ends);
    }

    showFields(shape);

    picture_ = QPixmap(pictureFor(shape, ends));
    frame_->setPicture(&picture_);
    frame_->fit();

    checkBrokenFaces();
}

void Qt_Geom_n::newGrain(bool)
{
    storeFields(current_);
    int slot = -1;
    // Fewer active grains than slots means a deleted slot exists. Example: slots Grain 1, 2, 3
    // with Grain 2 deleted: New Grain reactivates slot 1 under its old name and values.
    if (activeCount_ < slotCount_) {
        // Reuse the first deleted grain, with the values it had.
        for (int i = 0; i < slotCount_ && slot < 0; ++i)
            if (grains_[i].active == 0) slot = i;
    } else {
        // A new grain starts as a copy of the one on screen.
        grains_.emplace_back();
        slot = slotCount_++;
        // The editors still show the current grain, so storing them into the new slot makes it a
        // copy.
        storeFields(slot);
        list_->addItem(QStringLiteral("Grain ") + QString::number(slot + 1));
        list_->setRowHidden(slot, true);
    }
    // Marked active before selectRow, since selectRow runs selectionChanged, which would treat a
    // deleted slot as unselectable and snap back to the old grain.
    grains_[slot].active = 1;
    ++activeCount_;
    list_->setRowHidden(slot, false);
    selectRow(slot);
    current_ = slot;
    loadSlot(slot);
    enableListButtons();
    checkBrokenFaces();
}

void Qt_Geom_n::deleteGrain(bool)
{
    if (activeCount_ <= 1) return;
    int gone = selectedRow();
    if (gone < 0) gone = current_;
    storeFields(gone);

    // The nearest active grain above is shown next, else the nearest below. Example: with active
    // slots 0, 2 and 3, deleting 2 shows 0 and deleting 0 shows 2.
    int next = -1;
    for (int i = gone - 1; i >= 0 && next < 0; --i)
        if (grains_[i].active == 1) next = i;
    for (int i = gone + 1; i < slotCount_ && next < 0; ++i)
        if (grains_[i].active == 1) next = i;
    if (next < 0) return;

    // The new row is selected while the deleted grain is still active, then its row is hidden; its
    // record stays for newGrain to reuse.
    selectRow(next);
    grains_[gone].active = 0;
    list_->setRowHidden(gone, true);
    current_ = next;
    loadSlot(next);
    --activeCount_;
    enableListButtons();
    checkBrokenFaces();
}

// Keeps the first active grain in slot order, not the selected one. Example: active slots 1, 2 and
// 4 with 4 selected: slot 1 is shown and stays, 2 and 4 are deactivated with their records kept.
void Qt_Geom_n::eraseList(bool)
{
    if (activeCount_ <= 1) return;
    const int selected = selectedRow();
    storeFields(selected < 0 ? current_ : selected);

    int first = 0;
    while (first < slotCount_ && grains_[first].active != 1) ++first;
    selectRow(first);
    current_ = first;
    loadSlot(first);

    for (int i = first + 1; i < slotCount_; ++i) {
        if (grains_[i].active == 1) {
            grains_[i].active = 0;
            list_->setRowHidden(i, true);
        }
    }
    activeCount_ = 1;
    enableListButtons();
    checkBrokenFaces();
}

void Qt_Geom_n::selectionChanged()
{
    const int row = selectedRow();
    if (row < 0 || row >= slotCount_ || grains_[row].active != 1) {
        // Nothing (or a deleted grain) selected: keep the grain on screen
        // selected instead.
        const QSignalBlocker blocker(list_);
        // The blocker keeps this reselection from running selectionChanged again.
        list_->setCurrentRow(current_);
        return;
    }
    if (row == current_) return;
    // The outgoing grain is stored before current_ moves, so its edits are kept.
    storeFields(current_);
    current_ = row;
    loadSlot(row);
}
