#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace cv::testing {

// The first exception of an event.
inline QJsonObject firstException(const QJsonObject& event) {
    return event.value(QStringLiteral("exception"))
        .toObject()
        .value(QStringLiteral("values"))
        .toArray()[0]
        .toObject();
}

// An envelope read as the service reads it: a JSON header line, then items, each a JSON header line whose
// "length" says how many bytes of payload follow (then a newline), or, without a length, a payload up to the
// next newline.
struct Envelope {
    struct Item {
        QJsonObject header;
        QByteArray payload;
        QJsonObject json() const { return QJsonDocument::fromJson(payload).object(); }
    };
    QJsonObject header;
    QList<Item> items;

    static std::optional<Envelope> read(const QByteArray& data) {
        qsizetype at = 0;
        const auto line = [&]() -> std::optional<QByteArray> {
            if (at >= data.size()) {
                return std::nullopt;
            }
            qsizetype end = data.indexOf('\n', at);
            if (end < 0) {
                end = data.size();
            }
            const QByteArray text = data.mid(at, end - at);
            at = end + 1;
            return text;
        };
        const auto object = [](const QByteArray& text) -> std::optional<QJsonObject> {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                return std::nullopt;
            }
            return document.object();
        };
        Envelope envelope;
        const auto headerLine = line();
        const auto header = headerLine ? object(*headerLine) : std::nullopt;
        if (!header) {
            return std::nullopt;
        }
        envelope.header = *header;
        while (const auto itemLine = line()) {
            if (itemLine->isEmpty()) {
                continue;
            }
            const auto itemHeader = object(*itemLine);
            if (!itemHeader) {
                return std::nullopt;
            }
            Item item{*itemHeader, {}};
            if (itemHeader->contains(QStringLiteral("length"))) {
                const qsizetype length = itemHeader->value(QStringLiteral("length")).toInteger();
                if (at + length > data.size()) {
                    return std::nullopt;
                }
                item.payload = data.mid(at, length);
                at += length;
                if (at < data.size() && data.at(at) == '\n') {
                    ++at;
                }
            } else {
                item.payload = line().value_or(QByteArray());
            }
            envelope.items.append(item);
        }
        return envelope;
    }
};

}  // namespace cv::testing
