# bash completion for wakanto-plan: commands, each command's options, and
# .kwgu plan files (the staff spreadsheet for new-batch, the report's file
# for report --out).

_wakanto_plan()
{
    local cur prev words cword
    _init_completion || return

    local commands="new new-batch report show check decode encode seal unseal keygen"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    # Key files, the same for every command that takes them.
    case $prev in
        --recipient)
            _filedir pub
            return ;;
        --key)
            _filedir
            return ;;
    esac

    local options
    case ${words[1]} in
        new)
            options="--year --employee-id --name --surname --days-due --days-carried --free
                     --polish-holidays --free-weekends --chosen --unchangeable --comment
                     --no-limit-check --password-stdin --force --seal --recipient --key --help"
            case $prev in
                --year | --employee-id | --name | --surname | --days-due | --days-carried | \
                    --free | --chosen | --unchangeable | --comment)
                    return ;;  # a value of the user's own
            esac
            ;;
        new-batch)
            options="--out-dir --year --free --polish-holidays --free-weekends --comment --no-limit-check
                     --seal --recipient --key --help"
            case $prev in
                --out-dir)
                    _filedir -d
                    return ;;
                --year | --free | --comment) return ;;
            esac
            if [[ $cur != -* ]]; then
                _filedir csv
                return
            fi
            ;;
        report)
            options="--out --max-away --force --password-stdin --key --ledger --help"
            case $prev in
                --ledger)
                    _filedir
                    return ;;
                --out)
                    _filedir '@(csv|ics|pdf|svg|png)'
                    return ;;
                --max-away) return ;;
            esac
            ;;
        show | check | decode | unseal)
            case ${words[1]} in
                show) options="--json" ;;
                decode) options="--raw --with-password" ;;
                *) options="" ;;
            esac
            options="$options --password-stdin --key --help"
            ;;
        seal)
            options="--password-stdin --out-passwords --keep-password --recipient --key --help"
            if [[ $prev == --out-passwords ]]; then
                _filedir csv
                return
            fi
            ;;
        keygen)
            options="--out --passphrase-stdin --no-passphrase --force --help"
            if [[ $prev == --out ]]; then
                _filedir
                return
            fi
            [[ $cur == -* ]] || return
            ;;
        encode) options="--raw --unchecked --force --help" ;;
        *) return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _filedir kwgu
    fi
}
complete -F _wakanto_plan wakanto-plan
