#pragma once

#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

// What the reading-game page (LeaderboardTab) publishes on the window and the handlers its three
// buttons start.
class LeaderboardPageHost {
public:
    virtual ~LeaderboardPageHost() = default;

    QPointer<QTableWidget> liderlik_tablo;
    QPointer<QPushButton> sezon_sifirla_buton;
    QPointer<QPushButton> sertifika_bas_buton;

    // Rebuilds the leaderboard's rows from the database.
    virtual void islem_liderlik_guncelle() = 0;
    // Archives the leaderboard and starts a new season, after the administrator password.
    virtual void islem_sezonu_sifirla() = 0;
    // Builds the certificates of the badges not certified yet and marks them certified.
    virtual void islem_sertifikalari_bas() = 0;
};
