// Properties of the window and of its controls, as a window description gives them.

#include "ui/ControlProperties.h"

#include "db/DataSource.h"
#include "ui/Bevel.h"
#include "ui/BitBtn.h"
#include "ui/Column.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include "ui/JsonValues.h"
#include "ui/Label.h"
#include "ui/LabeledEdit.h"
#include "ui/Panel.h"
#include "ui/RichEdit.h"

#include <QLabel>
#include <optional>

namespace ui {

namespace {

using json::Invalid;
using json::NoSuchProperty;

// Collects the sides while the keys are walked, so that they can be applied together afterwards.
// An empty optional means the description does not give that side, which is different from a given
// 0.
struct Bounds {
  std::optional<int> left, top, width, height;
};

// Properties every control has but Anchors, which ApplyControlProperties sets after the
// bounds. False when `key` is none of them.
bool ApplyCommon(LoaderContext& ctx, TControl& c, const QString& key, const QJsonValue& v,
                 const QString& where, Bounds& b) {
  QWidget* w = c.Widget();
  if (key == QLatin1String("Left")) {
    // Positions and sizes of controls are design units and go through the same context as the
    // fonts, so that text and the room for it keep their proportion.
    b.left = ctx.Scaled(json::Int(v, where));
  } else if (key == QLatin1String("Top")) {
    b.top = ctx.Scaled(json::Int(v, where));
  } else if (key == QLatin1String("Width")) {
    b.width = ctx.Scaled(json::Int(v, where));
  } else if (key == QLatin1String("Height")) {
    b.height = ctx.Scaled(json::Int(v, where));
  } else if (key == QLatin1String("Align")) {
    // Applied as soon as it is met, before the bounds are known. SetBounds at the end of
    // ApplyControlProperties asks for another arrangement, which then works with both.
    c.SetAlign(json::Enum<TAlign>(v,
                                  {{"alNone", TAlign::alNone},
                                   {"alTop", TAlign::alTop},
                                   {"alBottom", TAlign::alBottom},
                                   {"alLeft", TAlign::alLeft},
                                   {"alRight", TAlign::alRight},
                                   {"alClient", TAlign::alClient}},
                                  where));
  } else if (key == QLatin1String("Constraints")) {
    // Starts with no limits, so a limit the description leaves out is 0, and the finished set
    // replaces the control's earlier one as a whole.
    TSizeConstraints k;
    const QJsonObject o = json::Object(v, where);
    for (auto it = o.begin(); it != o.end(); ++it) {
      // The path grows with each level, so a message can name the exact place, such as
      // "Panel1.Constraints.MinWidth".
      const QString at = where + QLatin1Char('.') + it.key();
      const int n = json::Int(*it, at);
      if (it.key() == QLatin1String("MinWidth"))
        k.MinWidth = n;
      else if (it.key() == QLatin1String("MinHeight"))
        k.MinHeight = n;
      else if (it.key() == QLatin1String("MaxWidth"))
        k.MaxWidth = n;
      else if (it.key() == QLatin1String("MaxHeight"))
        k.MaxHeight = n;
      else
        NoSuchProperty(at, it.key());
    }
    // Set once after the loop, because each call changes the widget's limits and asks the parent
    // to arrange. The bounds follow later and are then held within these limits.
    c.SetConstraints(k);
  } else if (key == QLatin1String("TabOrder")) {
    c.SetTabOrder(json::Int(v, where));
  } else if (key == QLatin1String("TabStop")) {
    // Without a tab stop the control still takes the focus by a click, but Tab passes it by. True
    // leaves the policy that the control's constructor chose.
    if (!json::Bool(v, where)) w->setFocusPolicy(Qt::ClickFocus);
  } else if (key == QLatin1String("Hint")) {
    c.SetHint(json::String(v, where));
  } else if (key == QLatin1String("ShowHint")) {
    // The hints are kept and never shown: the window has no hint window.
    if (json::Bool(v, where)) Invalid(where, QStringLiteral("hints are not shown"));
  } else if (key == QLatin1String("ParentShowHint")) {
    // The value is read and dropped; accepting the key here keeps it from ending in
    // NoSuchProperty.
    json::Bool(v, where);
  } else if (key == QLatin1String("Visible")) {
    // A control hidden here is also skipped when its parent arranges aligned and anchored
    // children, so its neighbours take its room.
    w->setVisible(json::Bool(v, where));
  } else if (key == QLatin1String("Enabled")) {
    w->setEnabled(json::Bool(v, where));
  } else if (key == QLatin1String("Font")) {
    w->setFont(json::Font(v, ctx.scale, ctx.pixelsPerInch, where));
  } else if (key == QLatin1String("Color")) {
    c.SetColor(json::Color(v, where));
  } else if (key == QLatin1String("ParentFont") || key == QLatin1String("ParentColor") ||
             key == QLatin1String("Ctl3D") || key == QLatin1String("ParentCtl3D")) {
    // The font and colour a control does not set are its parent's (Qt's own inheritance);
    // the 3-D look is the style's.
    json::Bool(v, where);
  } else if (key == QLatin1String("DesignSize")) {
    // The anchors' reference is the parent's size when the control is placed.
    json::Array(v, where);
  } else {
    // Not an error yet: the caller offers the key to the functions for the widget's own class
    // next.
    return false;
  }
  return true;
}

// Like the other functions for one class, it answers whether the key belongs to that class. The
// caller goes on looking when the answer is false.
bool ApplyPanel(TPanel& p, const QString& key, const QJsonValue& v, const QString& where) {
  if (key == QLatin1String("Caption")) {
    p.SetCaption(json::String(v, where));
  } else if (key == QLatin1String("BevelOuter")) {
    // Both Qt shadow values are other than 0, which leaves 0 free to mean no bevel.
    const int shadow = json::Enum<int>(
        v, {{"bvNone", 0}, {"bvRaised", QFrame::Raised}, {"bvLowered", QFrame::Sunken}}, where);
    // A frame style is a shape and a shadow joined in one number, so bvRaised becomes
    // QFrame::Panel | QFrame::Raised.
    p.setFrameStyle(shadow == 0 ? QFrame::NoFrame : (QFrame::Panel | shadow));
  } else if (key == QLatin1String("BevelWidth")) {
    p.SetBevelWidth(json::Int(v, where));
  } else {
    return false;
  }
  return true;
}

bool ApplyBevel(TBevel& b, const QString& key, const QJsonValue& v, const QString& where) {
  if (key == QLatin1String("Shape")) {
    // Six names fold into three Qt shapes: a box, a horizontal line and a vertical line.
    const int shape = json::Enum<int>(v,
                                      {{"bsBox", QFrame::Box},
                                       {"bsFrame", QFrame::Box},
                                       {"bsTopLine", QFrame::HLine},
                                       {"bsBottomLine", QFrame::HLine},
                                       {"bsLeftLine", QFrame::VLine},
                                       {"bsRightLine", QFrame::VLine}},
                                      where);
    // Changes the shape and keeps the shadow, as setFrameShadow does the other way round, so Shape
    // and Style may come in either order.
    b.setFrameShape(static_cast<QFrame::Shape>(shape));
  } else if (key == QLatin1String("Style")) {
    b.setFrameShadow(json::Enum<QFrame::Shadow>(
        v, {{"bsLowered", QFrame::Sunken}, {"bsRaised", QFrame::Raised}}, where));
  } else {
    return false;
  }
  return true;
}

bool ApplyLabel(TLabel& l, const QString& key, const QJsonValue& v, const QString& where) {
  if (key == QLatin1String("Caption"))
    l.SetCaption(json::String(v, where));
  else if (key == QLatin1String("AutoSize"))
    l.SetAutoSize(json::Bool(v, where));
  else if (key == QLatin1String("Transparent"))
    json::Bool(v, where);
  else
    return false;
  return true;
}

bool ApplyLabeledEdit(LoaderContext& ctx, TLabeledEdit& e, const QString& key, const QJsonValue& v,
                      const QString& where) {
  if (key == QLatin1String("EditLabel")) {
    // The label has no entry of its own in the description; its properties are nested in the
    // edit's and are passed on through the edit's setters.
    const QJsonObject o = json::Object(v, where);
    for (auto it = o.begin(); it != o.end(); ++it) {
      const QString at = where + QLatin1Char('.') + it.key();
      if (it.key() == QLatin1String("Caption"))
        e.SetLabelCaption(json::String(*it, at));
      else if (it.key() == QLatin1String("Font"))
        e.SetLabelFont(json::Font(*it, ctx.scale, ctx.pixelsPerInch, at));
      else if (it.key() == QLatin1String("Width") || it.key() == QLatin1String("Height"))
        json::Int(*it, at);  // the label sizes itself to its text
      else if (it.key() == QLatin1String("ParentFont"))
        json::Bool(*it, at);
      else
        NoSuchProperty(at, it.key());
    }
  } else if (key == QLatin1String("LabelPosition")) {
    e.SetLabelPosition(json::Enum<TLabelPosition>(v,
                                                  {{"lpAbove", TLabelPosition::lpAbove},
                                                   {"lpBelow", TLabelPosition::lpBelow},
                                                   {"lpLeft", TLabelPosition::lpLeft},
                                                   {"lpRight", TLabelPosition::lpRight}},
                                                  where));
  } else if (key == QLatin1String("LabelSpacing")) {
    // A distance on the window like the bounds, so it is scaled with them.
    e.SetLabelSpacing(ctx.Scaled(json::Int(v, where)));
  } else if (key == QLatin1String("Text")) {
    e.SetText(json::String(v, where));
  } else if (key == QLatin1String("MaxLength")) {
    const int n = json::Int(v, where);
    // 0 in a description means no limit, but setMaxLength(0) would let no text in at all. 32767 is
    // the limit a QLineEdit starts with.
    e.setMaxLength(n > 0 ? n : 32767);
  } else if (key == QLatin1String("ReadOnly")) {
    e.setReadOnly(json::Bool(v, where));
  } else {
    return false;
  }
  return true;
}

bool ApplyBitBtn(TBitBtn& b, const QString& key, const QJsonValue& v, const QString& where) {
  if (key == QLatin1String("Caption")) {
    b.SetCaption(json::String(v, where));
  } else if (key == QLatin1String("Kind")) {
    // SetKind sets several properties in one go: bkYes brings the check mark, the Default role and
    // mrYes. QJsonObject hands out its keys in sorted order, so ModalResult comes after Kind and a
    // result given there replaces the one the kind brought.
    b.SetKind(json::Enum<TBitBtnKind>(v,
                                      {{"bkCustom", TBitBtnKind::bkCustom},
                                       {"bkYes", TBitBtnKind::bkYes},
                                       {"bkNo", TBitBtnKind::bkNo}},
                                      where));
  } else if (key == QLatin1String("Default")) {
    b.SetDefault(json::Bool(v, where));
  } else if (key == QLatin1String("Cancel")) {
    b.SetCancel(json::Bool(v, where));
  } else if (key == QLatin1String("ModalResult")) {
    b.SetModalResult(
        json::Enum<int>(v, {{"mrNone", mrNone}, {"mrYes", mrYes}, {"mrNo", mrNo}}, where));
  } else {
    return false;
  }
  return true;
}

bool ApplyRichEdit(TRichEdit& r, const QString& key, const QJsonValue& v, const QString& where) {
  if (key == QLatin1String("ReadOnly")) {
    r.SetReadOnly(json::Bool(v, where));
  } else if (key == QLatin1String("ScrollBars")) {
    r.SetScrollBars(json::Enum<TScrollStyle>(v,
                                             {{"ssNone", TScrollStyle::ssNone},
                                              {"ssHorizontal", TScrollStyle::ssHorizontal},
                                              {"ssVertical", TScrollStyle::ssVertical},
                                              {"ssBoth", TScrollStyle::ssBoth}},
                                             where));
  } else if (key == QLatin1String("WordWrap")) {
    r.SetWordWrap(json::Bool(v, where));
  } else if (key == QLatin1String("Lines")) {
    r.SetLines(json::Lines(v, where));
  } else {
    return false;
  }
  return true;
}

// A column is no widget, so it gets none of the common properties, and a key not listed here fails
// at once instead of being offered elsewhere.
void ApplyColumn(LoaderContext& ctx, TColumn& c, const QJsonObject& o, const QString& where) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    const QString at = where + QLatin1Char('.') + it.key();
    const QString& key = it.key();
    if (key == QLatin1String("FieldName")) {
      // The setter also tells the grid that the column now shows another field. In sorted key
      // order this comes before Title and Width.
      c.SetFieldName(json::String(*it, at));
    } else if (key == QLatin1String("Title")) {
      // A caption given here is stored with the column. A column whose description has no caption
      // goes on showing its field's label, or its field name when no field is found.
      const QJsonObject t = json::Object(*it, at);
      for (auto ti = t.begin(); ti != t.end(); ++ti) {
        if (ti.key() == QLatin1String("Caption"))
          c.Title()->SetCaption(json::String(*ti, at + QStringLiteral(".Caption")));
        else
          NoSuchProperty(at + QLatin1Char('.') + ti.key(), ti.key());
      }
    } else if (key == QLatin1String("Width")) {
      // A result of 0 or less stores no width, and the column then takes the default computed from
      // its field and title.
      c.SetWidth(ctx.Scaled(json::Int(*it, at)));
    } else if (key == QLatin1String("Visible")) {
      c.SetVisible(json::Bool(*it, at));
    } else if (key == QLatin1String("PickList")) {
      c.SetPickList(json::Lines(*it, at));
    } else if (key == QLatin1String("ReadOnly")) {
      c.SetReadOnly(json::Bool(*it, at));
    } else if (key == QLatin1String("Expanded")) {
      json::Bool(*it, at);  // only object fields expand; these have none
    } else {
      NoSuchProperty(at, key);
    }
  }
}

bool ApplyGrid(LoaderContext& ctx, TDBGrid& g, const QString& key, const QJsonValue& v,
               const QString& where) {
  if (key == QLatin1String("DataSource")) {
    const QString target = json::String(v, where);
    // The data source may be described after the grid, so the name is handed to the context
    // together with what to do once the object is known. The lambda copies `where`, because the
    // caller's string is gone by then, but holds the grid by reference, so the grid must still
    // exist when it runs.
    ctx.Refer(where, target, [&g, where](QObject* o) {
      // The name may belong to an object of another class; the cast then gives nullptr, and the
      // message names the object that was found.
      auto* source = qobject_cast<db::TDataSource*>(o);
      if (source == nullptr)
        Invalid(where, QStringLiteral("%1 is no data source").arg(o->objectName()));
      g.SetDataSource(source);
    });
  } else if (key == QLatin1String("BorderStyle")) {
    g.setFrameShape(json::Enum<QFrame::Shape>(
        v, {{"bsNone", QFrame::NoFrame}, {"bsSingle", QFrame::StyledPanel}}, where));
  } else if (key == QLatin1String("TitleFont")) {
    g.SetTitleFont(json::Font(v, ctx.scale, ctx.pixelsPerInch, where));
  } else if (key == QLatin1String("ReadOnly")) {
    g.SetReadOnly(json::Bool(v, where));
  } else if (key == QLatin1String("Options")) {
    // Starts from no options, so the list replaces the grid's defaults instead of adding to them,
    // and an empty list turns every option off.
    TDBGridOptions options = 0;
    for (const QString& s : json::Names(v, where)) {
      // Each name is wrapped as a JSON value again to use the same lookup as single names. The
      // flags are joined by OR: dgEditing and dgTitles together set those two bits, and a repeated
      // name changes nothing.
      options |= json::Enum<TDBGridOption>(QJsonValue(s),
                                           {{"dgEditing", dgEditing},
                                            {"dgAlwaysShowEditor", dgAlwaysShowEditor},
                                            {"dgTitles", dgTitles},
                                            {"dgIndicator", dgIndicator},
                                            {"dgColumnResize", dgColumnResize},
                                            {"dgColLines", dgColLines},
                                            {"dgRowLines", dgRowLines},
                                            {"dgTabs", dgTabs},
                                            {"dgRowSelect", dgRowSelect},
                                            {"dgAlwaysShowSelection", dgAlwaysShowSelection},
                                            {"dgConfirmDelete", dgConfirmDelete},
                                            {"dgCancelOnExit", dgCancelOnExit},
                                            {"dgMultiSelect", dgMultiSelect}},
                                           where);
    }
    g.SetOptions(options);
  } else if (key == QLatin1String("Columns")) {
    int i = 0;
    for (const QJsonValue& column : json::Array(v, where)) {
      // Gives each column its own place in messages, counted from 0: the second column of DBGrid1
      // is "DBGrid1.Columns[1]".
      const QString at = QStringLiteral("%1[%2]").arg(where).arg(i++);
      // Columns are added in the order of the list. They come after those the grid already has, so
      // the description should be applied once.
      ApplyColumn(ctx, *g.AddColumn(), json::Object(column, at), at);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Walks the keys once, setting most properties at once but holding back the bounds and anchors
// until the end. The widget must have a TControl part and its object name, which begins every
// message. Its parent must already have its described size, since the anchors are measured from
// it.
void ApplyControlProperties(LoaderContext& ctx, QWidget* widget, const QJsonObject& props) {
  TControl* c = TControl::Of(widget);
  const QString name = widget->objectName();
  Bounds b;
  // Stays empty when the description gives no anchors, so that the control keeps its left and top
  // defaults.
  std::optional<TAnchors> anchors;
  for (auto it = props.begin(); it != props.end(); ++it) {
    const QString& key = it.key();
    const QString where = name + QLatin1Char('.') + key;
    if (key == QLatin1String("Anchors")) {
      anchors = json::Anchors(*it, where);  // after the bounds, which they are kept from
      continue;
    }
    // The common properties come first, so the functions for one class see just the keys that are
    // left over.
    if (ApplyCommon(ctx, *c, key, *it, where, b)) continue;
    // Each cast succeeds for its class and classes derived from it. A key that one function
    // refuses falls through to the next test, and one that all refuse ends in NoSuchProperty.
    if (auto* p = qobject_cast<TPanel*>(widget); p && ApplyPanel(*p, key, *it, where)) continue;
    if (auto* v = qobject_cast<TBevel*>(widget); v && ApplyBevel(*v, key, *it, where)) continue;
    if (auto* l = qobject_cast<TLabel*>(widget); l && ApplyLabel(*l, key, *it, where)) continue;
    if (auto* e = qobject_cast<TLabeledEdit*>(widget);
        e && ApplyLabeledEdit(ctx, *e, key, *it, where))
      continue;
    if (auto* btn = qobject_cast<TBitBtn*>(widget); btn && ApplyBitBtn(*btn, key, *it, where))
      continue;
    if (auto* r = qobject_cast<TRichEdit*>(widget); r && ApplyRichEdit(*r, key, *it, where))
      continue;
    if (auto* g = qobject_cast<TDBGrid*>(widget); g && ApplyGrid(ctx, *g, key, *it, where))
      continue;
    NoSuchProperty(where, key);
  }
  // The sides not given come from the stored bounds, not from where an arrangement has put the
  // widget. With just Left 8 and Width 75 given, top and height stay as they were.
  const QRect now = c->Bounds();
  // Called even when no side was given, because it also records the parent's size for the anchors
  // and asks the parent to arrange.
  c->SetBounds(b.left.value_or(now.x()), b.top.value_or(now.y()), b.width.value_or(now.width()),
               b.height.value_or(now.height()));
  // SetAnchors records the parent's size anew, so it belongs right after the bounds, while both
  // still refer to the same parent size.
  if (anchors) c->SetAnchors(*anchors);
}

// The form has its own list of keys and does not share the common ones, because its bounds mean
// the outer window. Sizes are applied after the loop in a fixed order: place, outer size, client
// size.
void ApplyFormProperties(LoaderContext& ctx, TForm& form, const QJsonObject& props) {
  const QString name = form.objectName();
  Bounds outer;
  std::optional<int> clientWidth, clientHeight;
  for (auto it = props.begin(); it != props.end(); ++it) {
    const QString& key = it.key();
    const QString where = name + QLatin1Char('.') + key;
    // The window's outer size and place are the screen's, not scaled with the fonts.
    if (key == QLatin1String("Left")) {
      outer.left = json::Int(*it, where);
    } else if (key == QLatin1String("Top")) {
      outer.top = json::Int(*it, where);
    } else if (key == QLatin1String("Width")) {
      outer.width = json::Int(*it, where);
    } else if (key == QLatin1String("Height")) {
      outer.height = json::Int(*it, where);
    } else if (key == QLatin1String("ClientWidth")) {
      // The client area has to hold the controls, so it is scaled as they are.
      clientWidth = ctx.Scaled(json::Int(*it, where));
    } else if (key == QLatin1String("ClientHeight")) {
      clientHeight = ctx.Scaled(json::Int(*it, where));
    } else if (key == QLatin1String("Caption")) {
      form.SetCaption(json::String(*it, where));
    } else if (key == QLatin1String("Font")) {
      form.setFont(json::Font(*it, ctx.scale, ctx.pixelsPerInch, where));
    } else if (key == QLatin1String("Color")) {
      const QColor colour = json::Color(*it, where);
      QPalette p = form.palette();
      // Changes the background role alone and keeps the rest of the form's palette.
      p.setColor(QPalette::Window, colour);
      form.setPalette(p);
    } else if (key == QLatin1String("PixelsPerInch") || key == QLatin1String("TextHeight")) {
      json::Int(*it, where);  // read before everything else
    } else if (key == QLatin1String("OldCreateOrder")) {
      // OnCreate comes after the loaded notifications either way.
      json::Bool(*it, where);
    } else if (key == QLatin1String("Position")) {
      // The table has one name, and the result is dropped: the form stands where its Left and Top
      // put it.
      json::Enum<int>(*it, {{"poDesigned", 0}}, where);
    } else if (key == QLatin1String("ShowHint")) {
      if (json::Bool(*it, where)) Invalid(where, QStringLiteral("hints are not shown"));
    } else {
      NoSuchProperty(where, key);
    }
  }
  // Taken with the frame, since move() also places the frame's corner; a coordinate that is not
  // given then keeps its value.
  const QRect now = form.frameGeometry();
  if (outer.left || outer.top) form.move(outer.left.value_or(now.x()), outer.top.value_or(now.y()));
  if (outer.width || outer.height) {
    // Read after the move, so that SetBounds gets the new place and does not undo it.
    const QPoint at = form.pos();
    // form.width() leaves out the frame while a described Width includes it, so the design frame
    // is added when Width is missing. Otherwise giving Height alone would make the window
    // narrower.
    form.SetBounds(at.x(), at.y(), outer.width.value_or(form.width() + TForm::kDesignFrameWidth),
                   outer.height.value_or(form.height() + TForm::kDesignFrameHeight));
  }
  // Comes last, so a client size wins over an outer size given beside it. A side not given keeps
  // the client size that the outer bounds have just led to.
  if (clientWidth || clientHeight)
    form.SetClientSize(clientWidth.value_or(form.width()), clientHeight.value_or(form.height()));
}

}  // namespace ui
