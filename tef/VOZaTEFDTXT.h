#pragma once
// The ten payment managers of the plain file dialect. They differ only in their fixed name, their
// file names and their program; the names are the client's settings, so an installation can point
// them elsewhere (drive letters are folders of the terminal's CAMINHOUNIDADE<letter> settings).
// Auttar also tells the manager when a card belongs to a sale of several cards.
#include "VOZaTEFDClass.h"

#include <QProcessEnvironment>

class TVOZaTEFDDial : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDDial(QObject* AOwner);
};

class TVOZaTEFDDisc : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDDisc(QObject* AOwner);
};

class TVOZaTEFDHiper : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDHiper(QObject* AOwner);
};

class TVOZaTEFDGpu : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDGpu(QObject* AOwner);
};

class TVOZaTEFDAuttar : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDAuttar(QObject* AOwner);
    // 099-000 = 1 on a CRT or CNF while another approved card is pending.
    void FinalizarRequisicao() override;
    // "ProgramFiles(x86)", else "ProgramFiles", + "\Auttar\IntegradorTEF-IP.exe"; the Windows
    // folder when neither is set.
    static QString CaminhoPrograma(const QProcessEnvironment& AAmbiente);
};

class TVOZaTEFDGoodCard : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDGoodCard(QObject* AOwner);
};

class TVOZaTEFDFoxWin : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDFoxWin(QObject* AOwner);
};

class TVOZaTEFDPetroCard : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDPetroCard(QObject* AOwner);
};

class TVOZaTEFDCrediShop : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDCrediShop(QObject* AOwner);
};

class TVOZaTEFDConvCard : public TVOZaTEFDClassTXT {
    Q_OBJECT
public:
    explicit TVOZaTEFDConvCard(QObject* AOwner);
};
