#pragma once

#include "platform/MenuSource.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>

namespace cv::testing {

// An item handle that presses itself, recording each press.
class FakePressable : public PressableElement {
public:
    explicit FakePressable(QString title) : title_(std::move(title)) {}
    QByteArray identity() const override { return title_.toUtf8(); }
    std::optional<bool> enabledNow() const override { return enabled; }
    AXError press() const override {
        ++presses;
        return pressResult;
    }

    std::optional<bool> enabled = true;
    AXError pressResult = AXError::Success;
    mutable std::atomic<int> presses{0};

private:
    QString title_;
};

// A source that holds, per process, one menu of pressable items or the error its read answers (NoValue for a
// process it was told nothing of). Counts reads; safe to read from several threads.
class FakeMenuSource : public MenuSource {
public:
    explicit FakeMenuSource(QString name) : name_(std::move(name)) {}

    void setMenu(pid_t pid, const QString& menu, const QStringList& titles) {
        QMutexLocker lock(&mutex_);
        MenuNode holder{MenuNode::Kind::Menu, menu};
        for (const QString& title : titles) {
            auto handle = std::make_shared<FakePressable>(title);
            handles_.insert({pid, title}, handle);
            holder.children.append(MenuNode{MenuNode::Kind::Item, title, true, true, {}, {}, {}, handle});
        }
        trees_.insert(pid, MenuTree{{holder}});
        errors_.remove(pid);
    }
    void setError(pid_t pid, AXError error) {
        QMutexLocker lock(&mutex_);
        trees_.remove(pid);
        errors_.insert(pid, error);
    }
    FakePressable& handle(pid_t pid, const QString& title) {
        QMutexLocker lock(&mutex_);
        return *handles_.value({pid, title});
    }
    int reads() const { return reads_; }

    QString name() const override { return name_; }
    std::variant<MenuTree, AXError> readMenuTree(const RunningApplication& app) override {
        ++reads_;
        QMutexLocker lock(&mutex_);
        if (trees_.contains(app.processIdentifier)) {
            return trees_.value(app.processIdentifier);
        }
        return errors_.value(app.processIdentifier, AXError::NoValue);
    }

private:
    const QString name_;
    mutable QMutex mutex_;
    QHash<pid_t, MenuTree> trees_;
    QHash<pid_t, AXError> errors_;
    QHash<std::pair<pid_t, QString>, std::shared_ptr<FakePressable>> handles_;
    std::atomic<int> reads_{0};
};

}  // namespace cv::testing
