# Printing to a real print system: a cupsd of the test's own (private
# configuration, its socket named by CUPS_SERVER) with a queue that writes
# each job to a file. The bytes the queue received are the listing in
# UTF-8: the same as the printout to a file, converted from code page 865,
# fifty cards a page and a form feed between pages.
source "$(dirname "$0")/../e2e/lib.sh"

for tool in cupsd lpadmin lp lpstat iconv; do
  command -v "$tool" > /dev/null || { echo "SKIP: no $tool" >&2; exit 77; }
done

# --- The print system ---------------------------------------------------------

cups=$E2E_DIR/cups
mkdir -p "$cups"/{conf,spool,tmp,cache,state,log,filter}
chmod 755 "$E2E_DIR" "$cups" "$cups/filter"
cp /etc/cups/raw.types /etc/cups/raw.convs "$cups/conf/" 2> /dev/null || true
cat > "$cups/conf/cupsd.conf" << END
Listen $cups/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
END
cat > "$cups/conf/cups-files.conf" << END
FileDevice Yes
ServerRoot $cups/conf
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
END
# The print system writes to a file only through a filter: one that passes
# the job's bytes as they are, so the queue is raw.
cat > "$cups/filter/pass" << 'END'
#!/bin/sh
if [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi
END
chmod 755 "$cups/filter/pass"
cat > "$cups/pass.ppd" << END
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASS.PPD"
*Manufacturer: "Test"
*Product: "(Pass)"
*ModelName: "Pass"
*ShortNickName: "Pass"
*NickName: "Pass"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 $cups/filter/pass"
*cupsFilter: "application/octet-stream 0 $cups/filter/pass"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
END

export CUPS_SERVER=$cups/cups.sock
unset LPDEST PRINTER VIMO_PRINTER VIMO_PRINTER_CHARSET
cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" > "$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
stop_cupsd() {
  kill "$cupsd_pid" 2> /dev/null || true
  wait "$cupsd_pid" 2> /dev/null || true
  e2e_cleanup
}
trap stop_cupsd EXIT
for ((i = 0; i < 100; i++)); do
  lpstat -r > /dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2> /dev/null || break
  sleep 0.1
done
if ! lpstat -r > /dev/null 2>&1; then
  echo "SKIP: cupsd cannot start here:" >&2
  cat "$cups/log/cupsd.out" "$cups/log/error_log" >&2 2> /dev/null || true
  exit 77
fi
lpadmin -p vimo -E -v "file://$cups/received" -P "$cups/pass.ppd" 2> /dev/null ||
  fail "the queue cannot be made: $(tail -3 "$cups/log/error_log")"

# Waits until the queue has printed job number $1, and its file is there.
wait_for_job() {
  local i
  for ((i = 0; i < 200; i++)); do
    if [[ -z $(lpstat -o vimo 2> /dev/null) ]] &&
      lpstat -W completed -o vimo 2> /dev/null | grep -q "^vimo-$1 " && [[ -s $cups/received ]]; then
      return 0
    fi
    sleep 0.05
  done
  fail "job $1 was not printed: $(tail -3 "$cups/log/error_log")"
}

# --- The cards ----------------------------------------------------------------

cards=$E2E_DIR/kort.dat
: > "$cards"
for ((i = 1; i <= 51; i++)); do
  e2e_add_card "$cards" "Søren Ærø $i" "Åboulevard $i" "Ølstykke" "$i"
done


end_run() {
  e2e_wait_for "* F2 - Ur *" 20
  e2e_keys 8
  [[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"
}

# What the printout to a file holds, in UTF-8: what the queue must receive.
export VIMO_PRINTER=$E2E_DIR/paper
e2e_print_file kort
end_run
expected=$E2E_DIR/expected
iconv -f CP865 -t UTF-8 "$E2E_DIR/paper" > "$expected"
grep -q "Søren Ærø 51" "$expected" || fail "the printout to a file lacks the last card"

# --- No default destination yet: not ready, and row 24 says why ---------------

unset VIMO_PRINTER
e2e_print_file kort
e2e_wait_for "[ Printer fejl - Check printer ]" 10
e2e_expect_at 2 24 "Ingen printer: sæt VIMO_PRINTER, se man vimo"
# Looked up at each test write: with a default now, P prints.
lpadmin -d vimo
e2e_keys p
end_run
wait_for_job 1

check_received() {
  local what=$1
  cmp -s "$cups/received" "$expected" ||
    fail "$what: the queue received other bytes than the printout: $(cmp "$cups/received" "$expected")"
  iconv -f UTF-8 -t UTF-8 "$cups/received" > /dev/null || fail "$what: not UTF-8"
  grep -q "Søren Ærø 1 .*Åboulevard 1 .*Ølstykke" "$cups/received" ||
    fail "$what: no Danish letters"
  [[ $(tr -cd '\f' < "$cups/received" | wc -c) == 1 ]] || fail "$what: not one form feed"
  # Page 1: four heading lines and fifty cards; page 2 the page line and one.
  [[ $(sed -n '1,/\f/p' "$cups/received" | grep -c '^Søren Ærø') == 50 ]] ||
    fail "$what: page 1 does not hold 50 cards"
  tr '\f' '\n' < "$cups/received" | grep -qx $'Side 2\r' || fail "$what: no page line for page 2"
  [[ $(head -c 4 "$cups/received") == " Sid" ]] || fail "$what: the test blank does not begin it"
}
check_received "the default destination"

# --- The queue by hand -----------------------------------------------------------

rm -f "$cups/received"
export VIMO_PRINTER=cups:vimo
e2e_print_file kort
end_run
wait_for_job 2
check_received "cups:vimo"

# --- A queue that is not there: lp's own words on row 24 -----------------------

export VIMO_PRINTER=cups:ingen
e2e_print_file kort
e2e_wait_for "[ Printer fejl - Check printer ]" 10
e2e_screen | sed -n 24p | grep -q "^ lp: " || fail "row 24 does not give lp's message"
e2e_keys f
end_run
