#pragma once

#include <QMetaType>
#include <QString>

namespace cv {

// What the self-updater is doing, as a value: equal when the kind and its payload are equal.
class SelfUpdaterState {
public:
    enum class Kind { Idle, Downloading, Installing, Failed };

    static SelfUpdaterState idle() { return {Kind::Idle, 0.0, {}}; }
    static SelfUpdaterState downloading(double progress) { return {Kind::Downloading, progress, {}}; }
    static SelfUpdaterState installing() { return {Kind::Installing, 0.0, {}}; }
    static SelfUpdaterState failed(QString message) { return {Kind::Failed, 0.0, std::move(message)}; }

    Kind kind() const { return kind_; }
    double progress() const { return progress_; }        // Downloading: the fraction done, 0.0 to 1.0
    const QString& message() const { return message_; }  // Failed: the text shown to the user

    bool operator==(const SelfUpdaterState&) const = default;

private:
    SelfUpdaterState(Kind kind, double progress, QString message)
        : kind_(kind), progress_(progress), message_(std::move(message)) {}

    Kind kind_;
    double progress_;
    QString message_;
};

}  // namespace cv

Q_DECLARE_METATYPE(cv::SelfUpdaterState)
