#pragma once
// The cheque layouts per bank: where a printer with a cheque slot prints the value, the amount in
// words, the payee, the place and the date on each bank's cheque form. A built-in table of 90
// layouts, which a file in the form of the Bematech library's settings file (BemaFi32.ini, section
// "Formato": one entry per bank, the 13 positions separated by commas) replaces. The Bematech driver
// keeps one table and looks the bank up for every cheque.
#include <QList>
#include <QString>

class TVOZaCHQModelo {
public:
    // The bank code as written in the table (the built-in one writes 3 digits).
    QString Banco;
    int ColunaValor = 0, ColunaExtenso1 = 0, ColunaExtenso2 = 0, ColunaFavorecido = 0, ColunaLocal = 0, ColunaDia = 0,
        ColunaMes = 0, ColunaAno = 0;
    int LinhaValor = 0, LinhaExtenso1 = 0, LinhaExtenso2 = 0, LinhaFavorecido = 0, LinhaLocal = 0;

    // The 13 positions in the order a layout lists them (and the printer takes them): the columns of
    // the value, the two lines in words, the payee, the place, day, month and year, then the lines
    // of the value, the two lines in words, the payee and the place.
    QList<int> Posicoes() const;
};

class TVOZaCHQModelos {
public:
    // AOwnsObjects: the table frees its layouts.
    explicit TVOZaCHQModelos(bool AOwnsObjects = true);
    ~TVOZaCHQModelos();
    TVOZaCHQModelos(const TVOZaCHQModelos&) = delete;
    TVOZaCHQModelos& operator=(const TVOZaCHQModelos&) = delete;

    // The layout of a bank, or null. The table is loaded first when empty (its failure reaches the
    // caller). The code is read as a number and written in 3 digits ("1", "01" and "001" are one
    // bank; a longer number keeps its first 3 characters); a text that is no number raises
    // plat::Erro. A bank the table lacks gets the layout of "000".
    TVOZaCHQModelo* AchaModeloBanco(const QString& Banco);

    // The layout file used instead of BemaFi32.ini in the program folder; empty at creation. Setting
    // it loads the table at once: a name of no existing file (empty included) raises "Arquivo %s não
    // encontrado."; a load that fails puts the previous name back and passes the failure on.
    QString ArquivoBemaFiINI() const { return fsArquivoBemaFiINI; }
    void SetArquivoBemaFiINI(const QString& AValue);

    // Loads the table from ArquivoBemaFiINI, else BemaFi32.ini in the program folder, else the
    // built-in table. A configured file that has gone or a file without one valid entry raises
    // plat::Erro "Erro lendo arquivo: " + file + CRLF + reason + CRLF + "(Valores padrões serão
    // utilizados.)" after the table was filled from the next source, so a caller that catches it can
    // go on using the table.
    void CarregaModelos();

    int Add(TVOZaCHQModelo* Obj);
    void Insert(int Index, TVOZaCHQModelo* Obj);
    TVOZaCHQModelo* GetObject(int Index) const { return fsItens.at(Index); }
    // Replaces the entry (freeing the old one when the table owns its layouts).
    void SetObject(int Index, TVOZaCHQModelo* Item);
    int Count() const { return int(fsItens.size()); }
    void Clear();

    // The entries of section "Formato" of the built-in table ("001=51,10,…").
    static QStringList ModelosPadrao();
    // One entry of a layout file as a layout; null when it does not count (not exactly one "=" and
    // 12 commas once "|" is read as ",", or a number that is no integer).
    static TVOZaCHQModelo* LeModelo(const QString& Entrada);

private:
    bool fsOwnsObjects;
    QList<TVOZaCHQModelo*> fsItens;
    QString fsArquivoBemaFiINI;
};
