// How long a server that sends one byte now and then holds a request, now that every request
// has a deadline besides its time-out:
//   bench_slow_answer
// A local server sends a byte every 200 ms (never long enough for the time-out to end the
// request). Prints the time one lookup request, the whole book lookup ("Web'den Getir": the
// public services one after the other) and a cover download take before they give up.
#include "catalogue/book_info_fetcher.h"
#include "platform/http.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double elapsed_ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::LocalHttpServer server;
    test::LocalHttpServer::Answer drip{200, "application/json", QByteArray(1000, ' ')};
    drip.drip_ms = 200;
    for (const char* path : {"/api/books", "/search.json", "/books/v1/volumes", "/kapak.jpg"})
        server.route(QString::fromLatin1(path), drip);
    const QString host = server.url(QString());
    const catalogue::PublicBookServices services(catalogue::PublicServiceHosts{host, host, host});
    namespace limits = platform::http::limits;

    std::printf("one lookup request: %.0f ms (deadline %lld ms)\n",
                elapsed_ms([&] { services.fetch_openlibrary_data(QStringLiteral("9789750719387")); }),
                static_cast<long long>(limits::lookup_answer.deadline.count()));
    const BookInfoFetcher lookup(QString(), QString(), nullptr, nullptr, services);
    std::printf("whole book lookup, three requests: %.0f ms\n",
                elapsed_ms([&] { lookup._fetch_data(QStringLiteral("9789750719387")); }));
    std::printf("cover download: %.0f ms (deadline %lld ms)\n", elapsed_ms([&] {
                    try {
                        platform::http::Client(QUrl(), std::chrono::seconds(5), limits::cover_image)
                            .get(server.url(QStringLiteral("/kapak.jpg")));
                    } catch (const platform::http::HttpError&) {
                    }
                }),
                static_cast<long long>(limits::cover_image.deadline.count()));
    return 0;
}
