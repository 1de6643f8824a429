# bash completion for wakanto-plan: commands, each command's options, and
# .kwgu plan files (the staff spreadsheet for new-batch, the report's file
# for report --out).

_wakanto_plan()
{
    local cur prev words cword
    _init_completion || return

    local commands="new new-batch report show check decode encode"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local options
    case ${words[1]} in
        new)
            options="--year --employee-id --name --surname --days-due --days-carried --free
                     --polish-holidays --free-weekends --chosen --unchangeable --comment
                     --no-limit-check --password-stdin --force --help"
            case $prev in
                --year | --employee-id | --name | --surname | --days-due | --days-carried | \
                    --free | --chosen | --unchangeable | --comment)
                    return ;;  # a value of the user's own
            esac
            ;;
        new-batch)
            options="--out-dir --year --free --polish-holidays --free-weekends --comment --no-limit-check --help"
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
            options="--out --max-away --force --help"
            case $prev in
                --out)
                    _filedir '@(csv|ics|pdf|svg|png)'
                    return ;;
                --max-away) return ;;
            esac
            ;;
        show) options="--json --help" ;;
        check) options="--help" ;;
        decode) options="--raw --help" ;;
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
