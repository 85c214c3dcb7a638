// The built-in simulated fiscal printer: the library's default driver,
// registered from load under "EpsonFiscalDriver.EpsonFiscalDriver", so that
// everything runs without hardware. It serves demos and tests; it is not
// printer firmware.
//
// The printer is one per process and keeps its fiscal state between
// exchanges; each exchange gets a driver object of its own that talks to it.
//
// A command text is "CODE|EXTENSION|field|field...": CODE and EXTENSION are
// four hexadecimal digits; the data fields follow. From the exchange it
// takes the fields as a list, each whole (a "|" inside one stays in it). Answers:
//   ReturnCode     0 accepted; 1 unknown command; 2 not valid in the present
//                  state (no document, a document of another kind open, no
//                  report or duplicate in progress); 3 a field the command
//                  needs is missing or malformed (the code itself included),
//                  or an amount, a line or a document's total or payments
//                  would go beyond +-100 000 000 000 (never wrapped)
//   FiscalStatus   bit 0 (1): the last command was not accepted;
//                  bit 12 (4096): a fiscal document (invoice, ticket, credit
//                  note) is open; bit 13 (8192): a non-fiscal one (DNFH,
//                  generic) is open
//   PrinterStatus  bit 3 (8): the cash drawer is open (until the next
//                  command)
//   State          "2" (busy) for the set number of polls after each
//                  command, then "0"
//   LastError      "0"; after OpenPort the error set with FailOpenPort;
//                  "3" when a command is sent while the port is closed
//   Extra fields   as in the tables; a rejected command has none
//
// Fields are numbered from 1: field 1 the code, field 2 the extension word,
// then the data. Amounts: quantities and amounts are decimal texts ("1",
// "2.5", "10.00"); unit prices come multiplied by 10000 ("123456" is
// 12.3456); totals are answered with two decimals ("24.69").
//
// Document commands: code = family prefix + command. Families: "0B"
// invoice, "0A" ticket, "0D" credit note (fiscal); "10" DNFH, "0E" generic
// (non-fiscal).
//
// | command | families        | valid when            | effect                              | extra fields                       |
// |---------|-----------------|-----------------------|-------------------------------------|------------------------------------|
// | 01      | all             | no document open      | opens a document of the family      | none                               |
// | 02      | 0B 0A 0D 10     | a document of it open | item: field 8 the quantity, field 9 | items so far, total                |
// |         |                 |                       | the unit price                      |                                    |
// | 02, 03  | 0E              | any document open     | text line(s)                        | none                               |
// | 03      | 0B 0A 0D 10     | a document of it open | subtotal                            | items, total                       |
// | 04      | 0B 0A 0D 10     | a document of it open | discount: field 4 the amount        | total                              |
// | 05      | 0B 0A 0D 10     | a document of it open | payment: field 9 the amount         | total, still to pay                |
// | 06      | all             | a document of it open | closes it, counts it                | the document's number              |
// | 07      | 0B 0A 0D 10     | a document of it open | cancels it, not counted             | none                               |
// | 08      | 10              | always                | DNFH preferences                    | none                               |
// | 0A      | all             | always                | document in progress                | its code ("" none), items, total   |
// | 10      | all             | always                | last answer's information           | its return code                    |
// | 20      | 0B 0A 0D        | a document of it open | other taxes                         | total                              |
//
// Fixed commands ("open" stands for a report or duplicate conversation):
//
// | code | meaning                       | valid when       | extra fields                                           |
// |------|-------------------------------|------------------|--------------------------------------------------------|
// | 0001 | state                         | always           | document in progress code ("" none), items in it       |
// | 0005 | identity                      | always           | "SIMULADA", serial number                              |
// | 020A | equipment                     | always           | model, firmware                                        |
// | 0210 | technical ticket              | no document      | none                                                   |
// | 0240 | certificates                  | always           | "" (none installed)                                    |
// | 0402 | serial data                   | always           | serial number, serialisation date YYMMDD               |
// | 0501 | set date and time             | no document      | none; field 3 YYMMDD, field 4 HHMMSS (else code 3)      |
// | 0502 | date and time                 | always           | YYMMDD, HHMMSS                                         |
// | 0504 | VAT responsibility            | no document      | none                                                   |
// | 0505 | standard VAT rate             | no document      | none                                                   |
// | 0507 | fiscalisation data            | always           | tax id, point of sale, fiscalisation date YYMMDD        |
// | 0508 | set header line               | no document      | none; field 3 line number, field 4 text                |
// | 0509 | header line                   | always           | the text of line field 3                               |
// | 050A | set tail line                 | no document      | as 0508                                                |
// | 050B | tail line                     | always           | as 0509                                                |
// | 050E | set establishment line        | no document      | none; field 2 line number, field 3 text                |
// | 050F | establishment line            | always           | the text of line field 2                               |
// | 0701 | feed paper                    | always           | none                                                   |
// | 0702 | cut paper                     | always           | none                                                   |
// | 0707 | open the cash drawer          | always           | none (PrinterStatus bit 3)                             |
// | 0801 | Z closing                     | no document      | the new Z number; the day's totals start again         |
// | 0802 | X closing                     | no document      | the new X number                                       |
// | 0803 | sales totals of the day       | always           | total, documents                                       |
// | 080A | day in progress               | always           | next Z number, documents, total                        |
// | 080B | taxes of the day              | always           | VAT total "0.00"                                       |
// | 080C | other taxes of the day        | always           | total "0.00"                                           |
// | 0830 | counters                      | always           | last Z, last X, last numbers of 0B 0A 0D 10 0E          |
// | 0915 | fiscal memory                 | always           | Z closings used, Z closings free                       |
// | 0812 | audit by dates: open          | no document/open | file name "AUDITORIA.TXT"                              |
// | 0813 | audit by Z numbers: open      | no document/open | file name "AUDITORIA.TXT"                              |
// | 0814 | audit: next chunk             | audit open       | chunk, "S" while more follows else "N"                 |
// | 0815 | audit: close                  | audit open       | none                                                   |
// | 0951 | report by dates: open         | no document/open | file name "REPORTE.TXT"                                |
// | 0952 | report by Z numbers: open     | no document/open | file name "REPORTE.TXT"                                |
// | 0970 | report: next chunk            | report open      | chunk, "S" while more follows else "N"                 |
// | 0971 | report: close                 | report open      | none                                                   |
// | 08F0 | duplicate: open               | no document/open | first chunk, "S" while more follows else "N"           |
// | 08F4 | duplicate: next chunk         | duplicate open   | chunk, "S" while more follows else "N"                 |
// | 08F5 | duplicate: close              | duplicate open   | none                                                   |
//
// A conversation hands over the set number of chunks (default 3); a
// follow-up past the last one answers an empty chunk and "N". Opening a new
// conversation ends the one in progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tallowbrindsey/driver.h"
#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

class TALLOWBRINDSEY_API SimulatedPrinter {
public:
    struct Answer {
        std::int32_t return_code = 0;
        std::int32_t fiscal_status = 0;
        std::int32_t printer_status = 0;
        std::vector<std::string> extra_fields;
    };

    // Makes driver objects that talk to the printer.
    static DriverFactory Factory();

    // Runs one command text and answers it, as the driver does on
    // SendCommandComplete.
    static Answer Execute(const std::string& command);

    // After every command, State reports busy for this many polls.
    static void SetBusyPolls(std::int32_t polls);
    // OpenPort fails with this LastError text; empty: it succeeds ("0").
    static void FailOpenPort(const std::string& last_error);
    // Chunks of each report, audit or duplicate (at least 1).
    static void SetReportChunks(std::int32_t chunks);
    // The printer as at load: no document, counters 0, settings default.
    static void Reset();
};

}  // namespace tallowbrindsey
