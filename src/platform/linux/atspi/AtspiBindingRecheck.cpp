#include "platform/linux/atspi/AtspiBindingRecheck.h"

#include "platform/linux/atspi/AtspiBusyApplications.h"
#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiMessages.h"

#include "util/Logging.h"
#include "util/Threads.h"

#include <QThread>

namespace cv::atspi {

AtspiBindingRecheck::~AtspiBindingRecheck() {
    while (recheckRunning_.load()) {
        QThread::msleep(5);
    }
}

void AtspiBindingRecheck::keep(const QString& service, MenuReadMemory::Read read, int bindingsKept) {
    memory_.keep(service, read);
    if (bindingsKept > 0) {
        recheck(service, std::move(read.bindings));
    }
}

void AtspiBindingRecheck::recheck(const QString& service, MenuReadMemory::Bindings bindings) {
    if (recheckRunning_.exchange(true)) {
        return;  // the next read that keeps bindings asks for them again
    }
    runInBackground([this, service, bindings = std::move(bindings)] {
        std::optional<QDBusConnection> bus = readerConnection();
        if (bus && !busy_.pressInProgress(service) && !busy_.recentlySilent(service)) {
            MenuReadMemory::Bindings answers;
            CallPipeline pipeline(*bus, pipelineLimits);
            const qsizetype serviceLength = service.toUtf8().size();
            for (auto kept = bindings.cbegin(); kept != bindings.cend(); ++kept) {
                const QString path = QString::fromUtf8(kept.key().mid(serviceLength));
                pipeline.call(CallPipeline::methodCall(service, path, actionInterface,
                                                       QStringLiteral("GetKeyBinding"), {0}),
                              [&answers, key = kept.key(), name = kept->name](const QDBusMessage& reply) {
                                  if (const auto text = replyValue<QString>(reply)) {
                                      answers.insert(key, {name, *text});
                                  }
                              });
            }
            pipeline.run(QDeadlineTimer(readDeadline));
            int changed = 0;
            for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer) {
                changed += bindings.value(answer.key()).text != answer->text ? 1 : 0;
            }
            if (changed > 0) {
                qCInfo(lcAccessibility, "%s changed %d shortcuts since they were read",
                       qUtf8Printable(service), changed);
            }
            memory_.revise(service, answers);
        }
        recheckRunning_ = false;
    });
}

}  // namespace cv::atspi
