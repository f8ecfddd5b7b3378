#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cv::testing {

// One element of the in-memory tree. Attribute values are held as the interface answers them, so a test can
// make any of them absent, of another type, or failing.
class FakeElement : public AccessibleElement {
public:
    explicit FakeElement(int id) : id_(id) {}
    QByteArray identity() const override { return QByteArray::number(id_); }
    int id() const { return id_; }

    QHash<AXAttribute, AXValue> attributes;    // absent key: the attribute is unsupported
    QHash<AXAttribute, AXError> failingReads;  // these reads answer their error
    std::vector<int> children;                 // ids of child elements, in order
    AXError pressResult = AXError::Success;

private:
    int id_;
};

// An in-memory accessibility tree shaped like a macOS menu bar, built from a compact outline:
//
//   File                        a menu-bar entry (indent 0)
//     New           | char=n    an item; "|" starts its attributes
//     -                         a separator
//     Export                    an item holding a submenu (the lines indented below it)
//       PDF…        | char=e mods=1
//     Close         | disabled
//
// Attributes: char=C, mods=N, vkey=N, disabled, enabled=absent (unsupported), enabled=none (read succeeds
// without a value), enabled=text (a string value),
// role=ROLE, role=absent, title=absent, fail=ATTRIBUTE[,ATTRIBUTE] (Enabled, Title, Role, Children, ...),
// unanswered=ATTRIBUTE[,ATTRIBUTE] (the application did not answer in time: CannotComplete), pressfail.
// Entries and submenus get an "AXMenu" container between holder and items, as on macOS. Records every press;
// counts reads; safe to read from several threads.
class FakeAccessibility : public Accessibility {
public:
    // Forgets every application, element and record.
    void reset();

    // Adds an application with the outline as its menu bar; returns the menu bar's element id.
    int addApplication(pid_t pid, const QString& outline);
    // An application whose menu-bar read fails with `error` (Success: it has no menu bar at all).
    void addApplicationWithoutMenuBar(pid_t pid, AXError error = AXError::Failure);

    // The element at a path of titles from the menu bar: {"File", "Export", "PDF…"}. Aborts the test if
    // absent.
    FakeElement& element(pid_t pid, const QStringList& path);
    // The "AXMenu" container below a menu-bar entry or submenu holder.
    FakeElement& menuOf(pid_t pid, const QStringList& path);
    FakeElement& menuBar(pid_t pid);
    ElementRef ref(const FakeElement& element) const;
    // Creates a free-standing element; attach it with `children`.
    FakeElement& createElement(const QString& role, const QString& title);

    bool trusted = true;
    int trustRequests = 0;
    // Run on the reading thread as a read begins, e.g. to hold the read back.
    std::function<void()> beforeApplicationLookup;

    // What happened: pressed element ids in order, and how many reads of each attribute were made.
    QList<int> presses() const;
    int readCount(AXAttribute attribute) const;

    bool isProcessTrusted() override { return trusted; }
    void requestTrust() override { ++trustRequests; }
    ElementRef applicationElement(pid_t pid) override;
    AttributeRead copyAttributeValue(const ElementRef& element, AXAttribute attribute) override;
    AXError performAction(const ElementRef& element, AXAction action) override;

private:
    FakeElement& node(int id) const { return *nodes_.at(size_t(id)); }
    FakeElement* childWithTitle(const FakeElement& parent, const QString& title) const;
    FakeElement& parseItem(const QString& line);

    std::vector<std::shared_ptr<FakeElement>> nodes_;
    QHash<pid_t, int> applications_;
    mutable QMutex mutex_;
    QList<int> presses_;
    QHash<AXAttribute, int> reads_;
};

}  // namespace cv::testing
