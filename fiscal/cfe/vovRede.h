#pragma once
// The SAT device's network configuration ("config"): cable or wireless, address by DHCP, PPPoE or
// fixed, optional proxy. The pass phrases (codigo, senha, proxy_senha) travel in clear inside the
// document because the device takes them so: nothing here ever logs them, and the saved file is
// readable by its owner only.
#include <QByteArray>
#include <QString>

namespace vovRede {

enum TTipoInterface { infETHE, infWIFI };
enum TSegSemFio { segNONE, segWEP, segWPA, segWPA2, segWPA_PERSONAL, segWPA_ENTERPRISE };
enum TTipoLan { lanDHCP, lanPPPoE, lanIPFIX };

// Codes as the document writes them ("ETHE", "WPA2", "PPPoE"; segNONE is the empty text). Read in
// any letter case; a text that matches none gives the first member.
QString TipoInterfaceToStr(TTipoInterface t);
TTipoInterface StrToTipoInterface(const QString& s);
QString SegSemFioToStr(TSegSemFio t);
TSegSemFio StrToSegSemFio(const QString& s);
QString TipoLanToStr(TTipoLan t);
TTipoLan StrToTipoLan(const QString& s);

class TRede {
public:
    TTipoInterface tipoInter = infETHE;
    QString SSID;
    TSegSemFio seg = segNONE;
    QString codigo;
    TTipoLan tipoLan = lanDHCP;
    QString lanIP;
    QString lanMask;
    QString lanGW;
    QString lanDNS1;
    QString lanDNS2;
    QString usuario;
    QString senha;
    // 0 none, 1 configured proxy, 2 transparent proxy.
    int proxy = 0;
    QString proxy_ip;
    int proxy_porta = 0;
    QString proxy_user;
    QString proxy_senha;

    void Clear() { *this = TRede(); }

    // The document written with indentation, as UTF-8.
    QByteArray AsXMLString() const;
    // Reads the document into the model (cleared first).
    void SetXMLString(const QByteArray& AValue);

    // Errors name the file (EVOZaDFeException).
    bool LoadFromFile(const QString& AFileName);
    // Replaces the file through a temporary one, readable by its owner only. The flag changes nothing.
    bool SaveToFile(const QString& AFileName, bool ApenasTagsAplicacao = false) const;
};

}  // namespace vovRede
