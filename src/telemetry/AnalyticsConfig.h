#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace cv {

// Where usage events go and the crash-report service key. Without an app key or an endpoint no event is sent.
struct AnalyticsConfig {
    QString appKey;
    std::optional<QUrl> endpoint;
    QString crashReportDSN;

    bool canSend() const { return !appKey.isEmpty() && endpoint.has_value(); }
};

}  // namespace cv
