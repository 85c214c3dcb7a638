// Export SCC: the named fiscal operations.
//
// The host names one operation and hands over one record (record.h): its
// bytes, their size and their field description. The library reads the
// record only within its size and never writes into it. The name is
// compared with the operation names in their fixed order; two names match
// when they are equal character for character after trailing blanks are
// dropped from both (letter case and leading blanks count). The first match
// runs; a name that matches none runs nothing.
//
// The result is the answer text of the last exchange made by any call
// (this one or an earlier one, Send included): each answer item its
// position, "," and its text without trailing blanks, the text between
// double quotes when it holds a comma, the items joined by "|"; the empty
// text before any exchange or when the answer holds fewer than two items.
// The operations StatusFiscal and PrinterFiscal return that status instead.
// An operation that sends nothing (a name that matches nothing, a request it
// cannot use, an operation not built yet) so returns the previous answer.
//
// Calls are held apart from one another and from Send by one lock, for the
// whole call. Nothing is thrown.
//
// How values are read and written:
// - SetPort reads the request by its bytes: byte 0 the serial port, bytes 1
//   to 4 the baud rate (32-bit signed, least significant first). A request
//   shorter than one byte changes neither; one shorter than five bytes sets
//   the port and leaves the baud rate as it was: a number is taken only
//   whole.
// - A text read as a number: blanks around it are ignored, then an optional
//   "+" or "-", decimal digits with at most one "." and at least one digit.
//   A blank text is 0. Any other text (letters, "1,5", an exponent) is no
//   number: an option read for an extension word reads it as 0; where it
//   would fill a number position that is sent, TIPODOCUMENTO or a scaled
//   value, the call is refused (below).
// - The copy by names scales a value named PRECIOUNITARIO by 10000 and one
//   named TASAIVA by 100 (names compared in upper case, after the name rule
//   below), exactly: 12.5 gives 125000, 12.3456 gives 123456, 21.00 gives
//   2100. A product that is not whole keeps its fractional digits, without
//   trailing zeros (12.34567 gives 123456.7): never rounded.
// - In the copy by names a fixed text travels without its trailing blanks
//   (they are its padding); a zero-terminated text travels as it holds
//   them, so SetEstablecimiento sends a TEXTO's own trailing blanks. Texts
//   are bytes of the host's 8-bit code page and arrive unchanged. When the
//   request holds two fields of one name, the first counts.
// - A name holding ":" within its first five characters is compared without
//   everything up to that ":", every further ":" read as "_" (LOC:PRECIO is
//   PRECIO).
// - A packed decimal's text has all its declared places: 12.5 in a field of
//   two places is 12.50; a field of no places has no point.
// - A record of the operation's own never holds a number other than the
//   one it was given: a number that does not fit its number field (more
//   integer digits or places than declared, an integer outside its type's
//   range) is kept whole beside the record and sent exactly as given, so
//   that the printer, which knows its limits, refuses it and the refusal
//   reaches the host in the answer text. A text longer than a text field
//   keeps its leading characters, as assignment does.
// - Number positions carry numbers only. When a value that is no number,
//   or a packed decimal of the request that holds none (a digit half-byte
//   above 9, a field cut by the request's size), would fill a number field
//   that is sent, TIPODOCUMENTO, or PRECIOUNITARIO or TASAIVA, the call
//   sends nothing, leaves the document type and GLO:Extendido as they were
//   and answers "1,Error: NAME is not a number|2,|3,|4,". A request sent
//   as given is refused the same way for such a packed decimal.
// - Every field reaches the printer whole, in its own position: a "|"
//   inside a text stays in it. A text ends at its first zero byte.
// - An option written as decimal text in an extension word stays within
//   its range: below 0 it is written 0, and an 8-bit field above 255 (a
//   number kept whole) 255; so a word never holds "-".
// - An array field is one position of the command text: its elements one
//   after the other with nothing between them (texts to their full width,
//   so that each keeps its place), trailing blanks dropped at the end.
// - Establishment lines: LINEA must read as a whole number from 0 to 9999
//   (blank is 0); any other LINEA sends nothing, so that no other line is
//   read or overwritten.
#pragma once

#include <string>
#include <string_view>

#include "tallowbrindsey/export.h"
#include "tallowbrindsey/record.h"

namespace tallowbrindsey {

// Export SCC.
TALLOWBRINDSEY_API std::string SendComando(std::string_view operation, const RecordView& request);

inline std::string SendComando(std::string_view operation, const Record& request) {
    return SendComando(operation, request.View());
}

inline std::string SCC(std::string_view operation, const RecordView& request) { return SendComando(operation, request); }
inline std::string SCC(std::string_view operation, const Record& request) { return SendComando(operation, request); }

}  // namespace tallowbrindsey
